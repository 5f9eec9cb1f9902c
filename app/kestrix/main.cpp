#include "engine/core/Log.h"

int main() {
    kestrix::engine::Log::Info("kestrix");
    return 0;
}
