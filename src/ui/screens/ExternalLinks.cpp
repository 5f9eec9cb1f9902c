/*
 * Builds the addresses the game sends players to and passes them to the system. Open is the single
 * way out: it checks the scheme, records the address, logs it and, only if the system opener was
 * switched on, calls SDL. The record and the switch are shared by the whole process and guarded by
 * one mutex.
 */
#include "ui/screens/ExternalLinks.h"

#include <SDL.h>

#include <mutex>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/runtime/Services.h"
#include "ui/menus/CanvasManager.h"

namespace kestrix::links {

namespace {

// Guards both gOpened and gSystem.
std::mutex gMutex;
std::vector<std::string> gOpened;
bool gSystem = false;

// substr clamps to the string's length, so text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string Setting(const char* key) { return engine::Services::Settings().Get(key); }

}  // namespace

std::string StorePage() { return Setting("store_page_url"); }
std::string SocialPage() { return Setting("social_page_url"); }
std::string SupportAddress() { return Setting("support_email"); }

std::string PercentEncode(std::string_view text) { return engine::PercentEncode(text); }

std::string Mailto(std::string_view address, std::string_view subject, std::string_view body) {
    // '@' may stay as it is in the address part (RFC 6068 section 2); everything else is encoded.
    std::string to;
    // Encodes one byte at a time so that '@' can be let through: "a+b@c" becomes "a%2Bb@c".
    for (char c : address) to += c == '@' ? std::string("@") : PercentEncode(std::string_view(&c, 1));
    return "mailto:" + to + "?subject=" + PercentEncode(subject) + "&body=" + PercentEncode(body);
}

std::string FeedbackBody(std::string_view version, std::string_view device, std::string_view shortId) {
    std::string body = "Feedback Version ";
    body += version;
    body += "...\n\n\n\n";
    body += "-------------------------------\n";
    body += "We'd love to know how we make Kestrix better. \n\n";
    body += "-------------------------------\n";
    body += "Sent from ";
    body += device;
    body += "\n";
    body += "Id: ";
    body += shortId;
    return body;
}

void Open(const std::string& address) {
    if (!StartsWith(address, "https://") && !StartsWith(address, "http://") && !StartsWith(address, "mailto:")) {
        engine::Log::Warning("links: refused to open '%s' (only http, https and mailto addresses)", address.c_str());
        return;
    }
    bool system = false;
    {
        // The lock covers only the shared state; the switch is copied out so that logging and SDL
        // run without holding it.
        std::lock_guard lock(gMutex);
        gOpened.push_back(address);
        system = gSystem;
    }
    CanvasManager::LogText("open: " + address);
    if (system && SDL_OpenURL(address.c_str()) != 0)
        engine::Log::Warning("links: could not open %s: %s", address.c_str(), SDL_GetError());
}

void UseSystemOpener(bool on) {
    std::lock_guard lock(gMutex);
    gSystem = on;
}

std::vector<std::string> Opened() {
    std::lock_guard lock(gMutex);
    // Returns a copy made under the lock, so later calls to Open do not alter the caller's list.
    return gOpened;
}

void ClearOpened() {
    std::lock_guard lock(gMutex);
    gOpened.clear();
}

}  // namespace kestrix::links
