// A stored password across changes of the interface table: the check value finds the adapter the
// password was saved under, and a password that no adapter decrypts is never sent.
#include <algorithm>
#include <memory>

#include "support/fixed_random.h"
#include "support/main_form_fixture.h"

namespace lumafort {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kBuiltIn = {0x00, 0x1b, 0x21, 0x3a, 0x4c, 0x5d};
const Bytes kSecondPort = {0x00, 0x1b, 0x21, 0x3a, 0x4c, 0x5e};
const Bytes kDock = {0x8c, 0xae, 0x4c, 0x01, 0x02, 0x03};
const Bytes kWifi = {0xa4, 0x34, 0xd9, 0x01, 0x02, 0x03};
const Bytes kHyperVSwitch = {0x00, 0x15, 0x5d, 0x10, 0x20, 0x30};
const Bytes kWslAfterReboot = {0x00, 0x15, 0x5d, 0x77, 0x88, 0x99};

InterfaceRow Hardware(std::uint32_t ifType, const Bytes& address) {
    return {ifType, address, true};
}
InterfaceRow Virtual(std::uint32_t ifType, const Bytes& address) {
    return {ifType, address, false};
}
const InterfaceRow kLoopback = {kIfTypeSoftwareLoopback, {}, false};

constexpr const char* kPassword = "correct horse";

class AdapterChange : public MainFormTest {
  protected:
    // A window of the same machine after its interface table became `rows`, started up.
    std::unique_ptr<TMainAppForm> StartWith(const std::vector<InterfaceRow>& rows) {
        laterTable.rows = rows;
        auto later = std::make_unique<TMainAppForm>(
            MainAppFormServices{view, transport, clock, registry, laterTable});
        later->FormCreate({"/h"});
        clock.Advance(1000);
        later->Timer_InitialUpdateTimer();
        return later;
    }
    // Saves under a fixed data key: what a wrong adapter unwraps it to, and whether that passes
    // for a password, is then the same at every run.
    void SaveWith(const std::vector<InterfaceRow>& rows) {
        table.rows = rows;
        form.SetRandomSource(fixed);
        StoreSettings("home.nodara.example", kPassword);
        transport.objects.clear();
    }

    OneAdapterTable laterTable;
    FixedRandom fixed;
};

TEST_F(AdapterChange, TheStoredPasswordIsFoundOrNeverSent) {
    struct Case {
        const char* name;
        std::vector<InterfaceRow> atSave;
        std::vector<InterfaceRow> atLoad;
        bool decrypts;
    };
    const Case cases[] = {
        {"nothing changed",
         {kLoopback, Hardware(kIfTypeEthernetCsmacd, kBuiltIn)},
         {kLoopback, Hardware(kIfTypeEthernetCsmacd, kBuiltIn)},
         true},
        {"two ports changed places",
         {Hardware(kIfTypeEthernetCsmacd, kBuiltIn), Hardware(kIfTypeEthernetCsmacd, kSecondPort)},
         {Hardware(kIfTypeEthernetCsmacd, kSecondPort), Hardware(kIfTypeEthernetCsmacd, kBuiltIn)},
         true},
        {"a virtual switch inserted first",
         {kLoopback, Hardware(kIfTypeEthernetCsmacd, kBuiltIn)},
         {Virtual(kIfTypeEthernetCsmacd, kHyperVSwitch), kLoopback,
          Hardware(kIfTypeEthernetCsmacd, kBuiltIn)},
         true},
        {"a virtual adapter first that gets a new address at every boot",
         {Virtual(kIfTypeEthernetCsmacd, kHyperVSwitch), Hardware(kIfTypeIeee80211, kWifi)},
         {Virtual(kIfTypeEthernetCsmacd, kWslAfterReboot), Hardware(kIfTypeIeee80211, kWifi)},
         true},
        {"a table that marks nothing as hardware, a virtual adapter inserted first",
         {Virtual(kIfTypeEthernetCsmacd, kBuiltIn)},
         {Virtual(kIfTypeEthernetCsmacd, kHyperVSwitch), Virtual(kIfTypeEthernetCsmacd, kBuiltIn)},
         true},
        {"the dock the password was saved under removed",
         {Hardware(kIfTypeEthernetCsmacd, kDock), Hardware(kIfTypeIeee80211, kWifi)},
         {Hardware(kIfTypeIeee80211, kWifi)},
         false},
        {"another machine",
         {Hardware(kIfTypeEthernetCsmacd, kBuiltIn)},
         {Hardware(kIfTypeEthernetCsmacd, kSecondPort), Virtual(kIfTypePropVirtual, kDock)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry.keys.clear();
        SaveWith(c.atSave);
        const auto later = StartWith(c.atLoad);
        EXPECT_EQ(later->PasswordUndecryptable(), !c.decrypts);
        if (c.decrypts) {
            EXPECT_EQ(later->Settings().Password, kPassword);
            EXPECT_EQ(transport.Updates(), 1);
        } else {
            EXPECT_TRUE(transport.objects.empty()) << "a request went out";
            EXPECT_EQ(later->Log().StatusMessages().back(), kPasswordUndecryptableText);
            EXPECT_EQ(view.labels[WindowLabel::LastUpdateTime], kNoUpdateSentText);
        }
    }
}

// A store of the earlier program, without a check value, reads as it did: under the first
// qualifying row in table order, right or wrong; a wrong one's garbage is sent only when it
// could be a password a save wrote.
TEST_F(AdapterChange, AStoreWithoutACheckValueUsesTheTableOrderRuleAlone) {
    SaveWith({Hardware(kIfTypeEthernetCsmacd, kBuiltIn)});
    registry.keys[kSettingsKeyPath].erase("KeyCheck");
    EXPECT_EQ(
        StartWith({kLoopback, Hardware(kIfTypeEthernetCsmacd, kBuiltIn)})->Settings().Password,
        kPassword);
    const auto moved = StartWith(
        {Virtual(kIfTypeEthernetCsmacd, kHyperVSwitch), Hardware(kIfTypeEthernetCsmacd, kBuiltIn)});
    EXPECT_FALSE(moved->PasswordUndecryptable());
    EXPECT_NE(moved->Settings().Password, kPassword);
    StoredSettings underSwitch;
    const std::uint8_t* switchAddress = kHyperVSwitch.data();
    ASSERT_EQ(ReadSettingsStore(registry, switchAddress, underSwitch), SettingsLoad::Loaded);
    EXPECT_EQ(moved->Settings().Password, underSwitch.settings.Password);
}

// Saving binds to the first hardware adapter, wherever virtual ones stand in the table. The
// earlier program, which ignores the check value and takes the first qualifying adapter in table
// order, reads such a save only where that is the same adapter: not in this table, whose first
// is the switch, but once the switch is gone.
TEST_F(AdapterChange, ASaveBindsToTheFirstHardwareAdapterOfThePreferredType) {
    SaveWith({Virtual(kIfTypeEthernetCsmacd, kHyperVSwitch), Hardware(kIfTypeIeee80211, kWifi),
              Hardware(kIfTypeEthernetCsmacd, kBuiltIn)});
    registry.keys[kSettingsKeyPath].erase("KeyCheck");
    StoredSettings underBuiltIn;
    ASSERT_EQ(ReadSettingsStore(registry, kBuiltIn.data(), underBuiltIn), SettingsLoad::Loaded);
    EXPECT_EQ(underBuiltIn.settings.Password, kPassword);
    StoredSettings underSwitch;
    ASSERT_EQ(ReadSettingsStore(registry, kHyperVSwitch.data(), underSwitch), SettingsLoad::Loaded);
    EXPECT_NE(underSwitch.settings.Password, kPassword);
}

TEST_F(AdapterChange, NoUpdateGoesOutUntilANewPasswordIsAccepted) {
    SaveWith({Hardware(kIfTypeEthernetCsmacd, kDock), Hardware(kIfTypeIeee80211, kWifi)});
    const auto later = StartWith({Hardware(kIfTypeIeee80211, kWifi)});
    const auto told = [&] {
        const auto& lines = later->Log().StatusMessages();
        return std::count(lines.begin(), lines.end(), kPasswordUndecryptableText);
    };
    EXPECT_EQ(told(), 1) << "said once at start-up";
    EXPECT_EQ(later->FieldText(EditField::Password), DefaultPassword);
    later->RequestUpdateSoon(UpdateCause::NetworkChange);
    later->Action_Refresh();
    for (int second = 0; second < 15 * 60; ++second) {
        clock.Advance(1000);
        later->Timer_UpdateTimeTimer();
        later->Timer_UpdateSoonTimer();
    }
    EXPECT_TRUE(transport.objects.empty()) << "a request went out";
    EXPECT_EQ(told(), 3) << "once more at the refresh and at the interval";
    later->EditTextChanged(EditField::Password, "new secret");
    later->Action_AcceptChanges();
    EXPECT_FALSE(later->PasswordUndecryptable());
    later->Action_Refresh();
    EXPECT_EQ(transport.Updates(), 1);
    EXPECT_EQ(StartWith({Hardware(kIfTypeIeee80211, kWifi)})->Settings().Password, "new secret");
}

}  // namespace
}  // namespace lumafort
