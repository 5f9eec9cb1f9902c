#include "Options.h"

#include <charconv>
#include <cstdint>

namespace kestrix::app {
namespace {

bool ParseInt(const std::string& text, long long& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

}  // namespace

std::string Usage() {
    return "Usage: kestrix [options]\n"
           "\n"
           "Kestrix: a one-on-one 2D fighting game.\n"
           "\n"
           "Options:\n"
           "  --help                 show this text and exit\n"
           "  --headless             run without a window (fixed 1/30 s steps, no drawing)\n"
           "  --frames N             exit with status 0 after N frames\n"
           "  --seed N               seed of the random source (default 1)\n"
           "  --data-dir DIR         keep saves and settings in DIR instead of the user data dir\n"
           "  --fast                 do not pace frames to 30 per second\n"
           "  --screenshot FILE.png  write the picture of one frame to FILE.png\n"
           "  --screenshot-frame N   the frame to capture (default: the last one)\n"
           "  --input-script FILE    drive the controls from FILE (lines: frame control down|up, or frame axis value)\n"
           "  --viewer [SKELETON]    show a skeleton set (name or index) playing its animations\n"
           "  --animation NAME       with --viewer: play only this animation, looping\n"
           "  --skin NAME            with --viewer: start with this skin\n"
           "  --validate-content     check every table, record and asset reference; one line per problem\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    auto fail = [&r](std::string msg) {
        r.ok = false;
        r.error = std::move(msg);
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            (void)name;
            return args[++i];
        };
        auto intValue = [&](const char* name, long long lo, long long hi, long long& out) -> bool {
            auto v = value(name);
            if (!v) {
                fail(std::string(name) + " needs a value");
                return false;
            }
            if (!ParseInt(*v, out) || out < lo || out > hi) {
                fail(std::string(name) + ": not a valid number: " + *v);
                return false;
            }
            return true;
        };
        long long n = 0;
        if (a == "--help" || a == "-h") {
            r.options.help = true;
        } else if (a == "--viewer") {
            r.options.viewer = true;
            // An optional skeleton name follows.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) r.options.viewerOptions.skeleton = args[++i];
        } else if (a == "--animation") {
            auto v = value("--animation");
            if (!v || v->empty()) return fail("--animation needs a name");
            r.options.viewerOptions.animation = *v;
        } else if (a == "--skin") {
            auto v = value("--skin");
            if (!v || v->empty()) return fail("--skin needs a name");
            r.options.viewerOptions.skin = *v;
        } else if (a == "--validate-content") {
            r.options.validateContent = true;
        } else if (a == "--headless") {
            r.options.host.headless = true;
        } else if (a == "--fast") {
            r.options.host.fast = true;
        } else if (a == "--frames") {
            if (!intValue("--frames", 0, 1LL << 31, n)) return r;
            r.options.host.frames = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!intValue("--seed", 0, INT64_MAX, n)) return r;
            r.options.host.seed = static_cast<uint64_t>(n);
        } else if (a == "--data-dir") {
            auto v = value("--data-dir");
            if (!v || v->empty()) return fail("--data-dir needs a folder");
            r.options.host.dataDir = *v;
        } else if (a == "--screenshot") {
            auto v = value("--screenshot");
            if (!v || v->empty()) return fail("--screenshot needs a file name");
            r.options.host.screenshotPath = *v;
        } else if (a == "--input-script") {
            auto v = value("--input-script");
            if (!v || v->empty()) return fail("--input-script needs a file");
            r.options.host.inputScript = *v;
        } else if (a == "--screenshot-frame") {
            if (!intValue("--screenshot-frame", 1, 1LL << 31, n)) return r;
            r.options.host.screenshotFrame = static_cast<int>(n);
        } else {
            return fail("unknown option: " + a);
        }
    }
    return r;
}

}  // namespace kestrix::app
