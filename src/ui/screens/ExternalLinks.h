#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrix::links {

/// The addresses the game opens, read from the settings (engine/platform/Settings) so a build or a
/// player can point them elsewhere: "store_page_url", "social_page_url" and "support_email".
[[nodiscard]] std::string StorePage();
[[nodiscard]] std::string SocialPage();
[[nodiscard]] std::string SupportAddress();

/// Percent-encodes every byte outside RFC 3986's unreserved set (letters, digits, "-._~").
[[nodiscard]] std::string PercentEncode(std::string_view text);
/// "mailto:" address "?subject=" subject "&body=" body, each value percent-encoded (RFC 6068), so
/// '&', '?', '#', '%', '=' and line breaks in them arrive as written.
[[nodiscard]] std::string Mailto(std::string_view address, std::string_view subject, std::string_view body);
/// The feedback mail's body: version, the prompt, the device model and the short device id.
[[nodiscard]] std::string FeedbackBody(std::string_view version, std::string_view device, std::string_view shortId);
/// The feedback address for this player and build.
[[nodiscard]] std::string FeedbackMailto();

/// Opens `address` in the browser or mail client. Until UseSystemOpener is called (headless runs,
/// tests) the address is only recorded, and printed as "open: ADDRESS" with the menu log.
/// Addresses other than http(s) and mailto are refused (logged), never handed to the system.
void Open(const std::string& address);
/// Windowed runs: Open starts the system's handler (SDL_OpenURL).
void UseSystemOpener(bool on);
/// What Open was asked to open in this process, oldest first.
[[nodiscard]] std::vector<std::string> Opened();
void ClearOpened();

}  // namespace kestrix::links
