/*
 * Exercises the settings menu, the links it opens and the rating prompt, each through the real
 * menus and the saved data. Switch tests compare the screen with the stored values before and
 * after a restart. Link tests read back what was recorded as opened and take mail addresses apart
 * with a small parser of their own, so the encoder is not checked against itself. Rating tests
 * repeat a simulated win and follow the saved counter that decides when to ask.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Menus2Fixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "modes/GameDataManager.h"
#include "modes/GameManager.h"
#include "modes/GiftCodeManager.h"
#include "save/DataManager.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/ExternalLinks.h"
#include "ui/screens/TournamentScreens.h"

namespace kestrix::test {
namespace {

using SettingsTest = Menus2Fixture;

constexpr const char* kToggles[] = {"SoundToggle", "MusicToggle", "VibrateToggle", "CutsceneToggle"};

struct Switches {
    bool sound, music, vibrate, closeUp;
    bool operator==(const Switches&) const = default;
};

// Reads the switches from two managers: the cutscene switch lives in GameDataManager and the other
// three in DataManager. Both have to write to disk for the restart test to pass.
Switches Stored() {
    DataManager* data = DataManager::I();
    return {data->isSoundOn(), data->isMusicOn(), data->isVibrateOn(), GameDataManager::I()->IsCutsceneOn()};
}

TEST_F(SettingsTest, EverySwitchShowsItsStateAndSurvivesARestart) {
    // A new save starts with everything on; the OFF states seen later can then come only from the
    // presses.
    ASSERT_EQ(Stored(), (Switches{true, true, true, true}));
    BaseUIMenu* menu = CanvasManager::Push("SettingMenu");
    ASSERT_NE(menu, nullptr);
    Settle();
    for (const char* toggle : kToggles) EXPECT_EQ(TextOf(menu->gameObject(), toggle), "ON") << toggle;

    // Sound off and on again, then everything off but the sound: each click writes at once.
    ASSERT_TRUE(Press("SoundToggle"));
    EXPECT_EQ(TextOf(menu->gameObject(), "SoundToggle"), "OFF");
    EXPECT_FALSE(DataManager::I()->isSoundOn());
    ASSERT_TRUE(Press("SoundToggle"));
    EXPECT_EQ(TextOf(menu->gameObject(), "SoundToggle"), "ON");
    for (const char* toggle : {"MusicToggle", "VibrateToggle", "CutsceneToggle"}) ASSERT_TRUE(Press(toggle));
    EXPECT_EQ(Stored(), (Switches{true, false, false, false}));

    // No other save runs before the game ends: the close-up switch must already be on disk.
    Restart();
    EXPECT_EQ(Stored(), (Switches{true, false, false, false}));
    menu = CanvasManager::Push("SettingMenu");
    ASSERT_NE(menu, nullptr);
    Settle();
    EXPECT_EQ(TextOf(menu->gameObject(), "SoundToggle"), "ON");
    for (const char* toggle : {"MusicToggle", "VibrateToggle", "CutsceneToggle"})
        EXPECT_EQ(TextOf(menu->gameObject(), toggle), "OFF") << toggle;
}

TEST_F(SettingsTest, BackFromThePauseMenuIsImmediateAndFromTheMainMenuGoesBehindTheOverlay) {
    CanvasManager::Push("MainMenu");
    Settle();
    CanvasManager::Push("SettingMenu");
    Settle();
    ASSERT_TRUE(Press("BackButton"));
    // No frame has passed since the press, so the old menu must still be on top; Settle then lets
    // the overlay finish.
    EXPECT_EQ(TopMenuName(), "SettingMenu") << "the overlay fades in first";
    Settle();
    EXPECT_EQ(TopMenuName(), "MainMenu");

    CanvasManager::Push("SettingMenu");
    Settle();
    // A time scale of zero held by the pause owner stands in for an open pause menu. The check
    // after the press has no Settle, so the menu must change within the press itself.
    engine::Time::RequestScale(engine::TimeScaleOwner::Pause, 0.0f);
    ASSERT_TRUE(Press("BackButton"));
    EXPECT_EQ(TopMenuName(), "MainMenu");
    engine::Time::ReleaseScale(engine::TimeScaleOwner::Pause);
}

// ------------------------------------------------------------------ feedback and links

std::string PercentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A percent sign counts as an escape only with two characters after it: "%41" becomes "A",
        // while a cut-off "%4" at the end is copied as it stands. The two characters must be hex
        // digits, or stoi throws.
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

struct Mail {
    std::string to;
    std::map<std::string, std::string> fields;
};

// Reads a mailto address the way a mail client does (RFC 6068): split on the separators first,
// then decode each part.
Mail ParseMailto(const std::string& url) {
    Mail m;
    EXPECT_EQ(url.rfind("mailto:", 0), 0u) << url;
    // Seven is the length of "mailto:".
    const std::string rest = url.substr(7);
    const size_t q = rest.find('?');
    m.to = PercentDecode(rest.substr(0, q));
    if (q == std::string::npos) return m;
    std::string query = rest.substr(q + 1);
    EXPECT_EQ(query.find_first_of("?#\n "), std::string::npos) << "raw separator or space in " << query;
    size_t start = 0;
    while (start <= query.size()) {
        // The last pair has no separator after it, so the end falls back to the query size. For
        // "a=1&b=2" the pairs end at 3 and 7, and start then becomes 8, past the size, which ends
        // the loop.
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        const size_t eq = pair.find('=');
        EXPECT_NE(eq, std::string::npos) << pair;
        // Splits at the first equals sign. A repeated key replaces the earlier value, so an
        // injected second subject would show up as a wrong value and not as an extra field.
        m.fields[PercentDecode(pair.substr(0, eq))] = PercentDecode(pair.substr(eq + 1));
        start = end + 1;
    }
    return m;
}

TEST_F(SettingsTest, HostileFeedbackTextArrivesAsWritten) {
    const std::vector<std::string> hostile = {
        "plain words",
        "a&body=injected&cc=evil@example.org",
        "what? #hash %41 100% = ok\n\nsecond line\r\n",
        "caf\xc3\xa9 ~ _ . - + / ; : ' \" < > [ ] { } |",
        "",
    };
    for (const std::string& text : hostile) {
        // The tail added to the body would overwrite the subject if its separators were passed on
        // unencoded.
        const Mail m = ParseMailto(links::Mailto("support@kestrix.example", text, text + "&subject=x"));
        EXPECT_EQ(m.to, "support@kestrix.example");
        ASSERT_EQ(m.fields.size(), 2u) << "only subject and body, whatever the text holds: " << text;
        EXPECT_EQ(m.fields.at("subject"), text);
        EXPECT_EQ(m.fields.at("body"), text + "&subject=x");
    }
}

TEST_F(SettingsTest, FeedbackAndCommunityButtonsOpenTheConfiguredAddresses) {
    CanvasManager::Push("SettingMenu");
    Settle();
    ASSERT_TRUE(Press("MailButton"));
    ASSERT_TRUE(Press("FBButton"));
    const std::vector<std::string> opened = links::Opened();
    ASSERT_EQ(opened.size(), 2u);
    const Mail m = ParseMailto(opened[0]);
    EXPECT_EQ(m.to, links::SupportAddress());
    EXPECT_EQ(m.fields.at("subject"), "[FB] Feedback User");
    const std::string& body = m.fields.at("body");
    EXPECT_EQ(body.rfind("Feedback Version ", 0), 0u) << body;
    EXPECT_NE(body.find("We'd love to know how we make Kestrix better. \n\n"), std::string::npos) << body;
    const std::string id = "\nId: " + GiftCodeManager::I()->GetShortUDID();
    // The id must close the body, so the tail of the same length is compared.
    EXPECT_EQ(body.substr(body.size() - id.size()), id);
    EXPECT_EQ(opened[1], links::SocialPage());
    EXPECT_EQ(opened[1].rfind("https://", 0), 0u);
}

TEST_F(SettingsTest, GiftCodeButtonOpensTheGiftCodeDialog) {
    CanvasManager::Push("SettingMenu");
    Settle();
    ASSERT_TRUE(Press("GiftCodeButton"));
    Settle();
    ASSERT_NE(DialogManager::CurrentDialog(), nullptr);
    EXPECT_EQ(DialogManager::CurrentDialog()->dialogID, DialogIndex::GiftCodeDialog);
}

TEST_F(SettingsTest, OnlyWebAndMailAddressesAreOpened) {
    // Each of these has a scheme other than web or mail, or none at all, and nothing may be
    // recorded as opened.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "", "ftp://x", "--help"}) links::Open(bad);
    EXPECT_TRUE(links::Opened().empty());
}

// ------------------------------------------------------------------ rating prompt

// A won tournament round brings the bracket menu back with the rating rule to weigh.
bool PromptAfterAWin(Menus2Fixture& f) {
    (void)f;
    CanvasManager::PopAllLayer(eUILayer::Menu);
    GameManager::I()->NeedShowRating = true;
    (void)CanvasManager::Push(TournamentMainMenu::kIdentifier);
    // Looks at the dialog straight after the push with no frame in between, so the prompt has to
    // come from opening the menu itself.
    const bool shown = DialogManager::CurrentDialog() != nullptr &&
                       DialogManager::CurrentDialog()->dialogID == DialogIndex::RatingDialog;
    // The prompt is closed so that the next simulated win does not find this one still open.
    if (shown) DialogManager::Hide();
    return shown;
}

TEST_F(SettingsTest, RatingPromptComesOnTheFirstFourthSeventhAndTenthWinOnly) {
    std::vector<int> prompted;
    for (int win = 1; win <= 15; ++win) {
        if (PromptAfterAWin(*this)) prompted.push_back(win);
    }
    EXPECT_EQ(prompted, (std::vector<int>{1, 4, 7, 10}));
    // The counter rises by one with each win and stops at 12, so wins 13 to 15 leave it there and
    // the prompts at every third win have ended.
    EXPECT_EQ(DataManager::I()->saveData.ratingCounter, 12);
    // Opening the bracket without a new win weighs nothing.
    (void)CanvasManager::Push(TournamentMainMenu::kIdentifier);
    EXPECT_EQ(DataManager::I()->saveData.ratingCounter, 12);
}

TEST_F(SettingsTest, AcceptingTheRatingEndsThePromptsAndOpensTheStoreDecliningKeepsThem) {
    // Done without the helper, which would hide the prompt before a button could be pressed.
    GameManager::I()->NeedShowRating = true;
    (void)CanvasManager::Push(TournamentMainMenu::kIdentifier);
    ASSERT_EQ(TopDialogName(), "RatingDialog");
    ASSERT_TRUE(Press("NoButton"));
    EXPECT_EQ(TopDialog(), nullptr);
    EXPECT_TRUE(links::Opened().empty());
    EXPECT_EQ(DataManager::I()->saveData.ratingCounter, 1);

    // Wins 2 and 3 stay quiet, which makes the next one the fourth.
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(PromptAfterAWin(*this));
    CanvasManager::PopAllLayer(eUILayer::Menu);
    GameManager::I()->NeedShowRating = true;
    (void)CanvasManager::Push(TournamentMainMenu::kIdentifier);
    ASSERT_EQ(TopDialogName(), "RatingDialog") << "the fourth win asks again";
    ASSERT_TRUE(Press("YesButton"));
    EXPECT_EQ(links::Opened(), std::vector<std::string>{links::StorePage()});
    // Accepting moves the counter from 4 straight to its end value, the same one reached after
    // enough declined prompts.
    EXPECT_EQ(DataManager::I()->saveData.ratingCounter, 12);
    Restart();
    EXPECT_EQ(DataManager::I()->saveData.ratingCounter, 12) << "saved";
    // These would be wins 5 to 13 and would include prompts at 7 and 10 had the rating not been
    // accepted.
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(PromptAfterAWin(*this));
}

}  // namespace
}  // namespace kestrix::test
