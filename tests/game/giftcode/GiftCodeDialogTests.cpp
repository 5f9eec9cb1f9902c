/*
 * Drives the gift-code dialog through real button presses while a local HTTP endpoint holds back
 * its reply. The endpoint's handler thread polls the release flag, so a test can look at the
 * waiting state for as long as it needs, then set the flag and step frames until the answer
 * arrives. One test follows a paid code to its success message, the other a code refused before
 * sending, with the dialog still usable afterwards.
 */
#include "ui/screens/GiftCodeDialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "ScreenFixture.h"
#include "engine/core/GameObject.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "modes/GiftCodeManager.h"
#include "save/DataManager.h"
#include "support/LocalHttpServer.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/UILayout.h"

namespace kestrix::test {
namespace {

// The dialog in the menus, against a stand-in endpoint that answers when the test lets it.
class GiftCodeDialogTest : public ScreenFixture {
protected:
    void SetUp() override {
        RegisterGiftCodeDialog();
        ScreenFixture::SetUp();
        // The class [\s\S] also matches line breaks, which a plain dot would not, so whatever code
        // is typed reaches this handler.
        endpoint.server().Get(R"(/g/([\s\S]*))", [this](const httplib::Request&, httplib::Response& res) {
            // Gives up after 5000 waits of 1 ms, so a test that never sets release cannot hang the
            // server thread forever.
            for (int i = 0; i < 5000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            res.set_content(R"({"Diamond": 3})", "application/json");
        });
        ASSERT_TRUE(endpoint.Start());
        GiftCodeManager::sUrl = endpoint.Url("/g/");
    }
    void TearDown() override {
        // Comes first so that a handler still polling can answer; otherwise stopping the endpoint
        // could wait on it for seconds.
        release = true;
        ScreenFixture::TearDown();
        endpoint.Stop();
        GiftCodeManager::sUrl.clear();
    }
    GiftCodeDialog* Open() {
        auto* d = dynamic_cast<GiftCodeDialog*>(DialogManager::Show(DialogIndex::GiftCodeDialog));
        Settle(6);
        return d;
    }
    static engine::InputField* Field(GiftCodeDialog* d) { return d->GiftCodeField.Get(); }
    void Shot(const std::string& name) {
        const char* dir = std::getenv("KESTRIX_MENU_SHOTS");
        if (dir == nullptr) return;
        auto target = engine::HeadlessTarget::Create(1280, 720);
        ASSERT_NE(target, nullptr);
        world->Service<engine::RenderSystem>().RenderTo(*target);
        (void)target->SavePNG(std::string(dir) + "/" + name + ".png");
    }
    /// Frames until the dialog stops waiting (bounded).
    void StepUntilAnswered(GiftCodeDialog* d) {
        // Frames must keep running here, because the outcome is taken up between them. Set release
        // before calling, or the loop mostly waits for the handler to give up.
        for (int i = 0; i < 5000 && d->waiting(); ++i) {
            Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(d->waiting());
    }

    LocalHttpServer endpoint;
    // Atomic because the test thread writes it while the server's handler thread reads it.
    std::atomic<bool> release{false};
};

TEST_F(GiftCodeDialogTest, WaitsWithoutTakingInputThenShowsTheSuccessInItsPlace) {
    GiftCodeDialog* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(TextOf(d->gameObject(), "DeviceIDText"), "User ID: " + GiftCodeManager::I()->GetShortUDID());
    EXPECT_FALSE(Shown(d->gameObject(), "WaitText"));
    Shot("giftcode");
    Field(d)->ActivateInputField();
    Field(d)->InsertText("KX7Q2M9A");
    // Read before the press, so the payment is checked as a difference and not against a fixed
    // starting balance.
    const int diamonds = DataManager::I()->diamond();
    ASSERT_TRUE(Press("UseButton"));
    EXPECT_TRUE(d->waiting());
    EXPECT_TRUE(Shown(d->gameObject(), "WaitText"));
    Shot("giftcode-waiting");
    // Nothing else is taken meanwhile: neither button, nor Back, nor a second use.
    EXPECT_FALSE(Press("CloseButton"));
    EXPECT_FALSE(Press("UseButton"));
    (void)engine::EventSystem::Current()->Cancel();
    // Ten frames also give a wrongly accepted Back time to close the dialog before the checks
    // below.
    Step(10);  // the game keeps drawing
    EXPECT_EQ(TopDialog(), d);
    EXPECT_TRUE(d->waiting());
    release = true;
    StepUntilAnswered(d);
    Step(2);
    EXPECT_EQ(DialogManager::I()->dialogStack.size(), 1u);  // the gift-code dialog closed
    EXPECT_EQ(TopDialogMessage(), "Receive gift success!! 3 Diamond");
    EXPECT_EQ(DataManager::I()->diamond(), diamonds + 3);
}

TEST_F(GiftCodeDialogTest, AFailureShowsItsMessageOverTheDialogWithTheFieldCleared) {
    GiftCodeDialog* d = Open();
    ASSERT_NE(d, nullptr);
    Field(d)->SetText("SHORT12");  // seven characters: answered at once, nothing sent
    ASSERT_TRUE(Press("UseButton"));
    Step(2);
    EXPECT_FALSE(d->waiting());
    // Two entries: the gift-code dialog underneath and the error message on top of it.
    ASSERT_EQ(DialogManager::I()->dialogStack.size(), 2u);
    EXPECT_EQ(TopDialogMessage(), "Giftcode error: Invalid_GiftCode!!");
    EXPECT_EQ(Field(d)->text(), "");
    Shot("giftcode-error");
    // The message closes onto the still open dialog, ready for the next code.
    ASSERT_TRUE(Press("OkButton"));
    Settle(6);
    EXPECT_EQ(TopDialog(), d);
    EXPECT_TRUE(Press("CloseButton"));
    Settle(6);
    EXPECT_EQ(TopDialog(), nullptr);
}

}  // namespace
}  // namespace kestrix::test
