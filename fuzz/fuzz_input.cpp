// Scripted input files and the controls remapping file.
#include "FuzzSupport.h"
#include "engine/input/InputScript.h"
#include "engine/input/KeyboardLayout.h"

// Gives both parsers the same bytes and drops the results, so an input fails only by crashing or
// tripping a sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrix::fuzz::QuietLogs();
    auto text = kestrix::fuzz::AsText(data, size);
    (void)kestrix::engine::InputScript::Parse(text, "fuzz.txt");
    (void)kestrix::engine::KeyboardLayout::FromJsonText(text, "controls.json");
    return 0;
}
