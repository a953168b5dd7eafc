// The main window's elements as the keyboard and screen readers meet them: roles, names, states,
// default actions, the tab order and what a default action does.
#include "ui/window_accessibility.h"

#include <ostream>

#include "support/main_form_fixture.h"

namespace lumafort {

// Googletest finds this overload by argument-dependent lookup, so it must sit in the namespace of
// WindowElementId rather than the anonymous one; a failing comparison then prints an id as its
// kind number and index, such as "element 2/3".
void PrintTo(const WindowElementId& id, std::ostream* out) {
    *out << "element " << static_cast<int>(id.kind) << "/" << id.index;
}

namespace {

// Six pixels per character, as the fake view measures.
int FakeWidth(std::string_view text) {
    // Passed to every element query so that widths sized to text are fixed numbers: "No update
    // sent." has 15 characters and measures 90 pixels.
    return static_cast<int>(text.size()) * 6;
}

// One expected element: the id to look up, then the role, internal element name, accessible name,
// default action and place that the lookup must return for it.
struct ElementCase {
    WindowElementId id;
    AccessibleRole role;
    const char* elementName;
    const char* name;
    DefaultAction action;
    ElementRect rect;
};

// Googletest prints a parameter when a case fails; printing only the element name shows which row
// of the table broke.
void PrintTo(const ElementCase& c, std::ostream* out) {
    *out << c.elementName;
}

// Each row restates a place from the window's design, so that the table and the element tables
// are checked against each other.
const ElementCase kElementCases[] = {
    {ElementOf(EditField::Username),
     AccessibleRole::Edit,
     "Edit_Username",
     "Hostname",
     DefaultAction::None,
     {179, 184, 118, 15}},
    {ElementOf(EditField::Password),
     AccessibleRole::Edit,
     "Edit_Password",
     "Password",
     DefaultAction::None,
     {179, 211, 118, 15}},
    {ElementOf(EditField::UpdateInterval),
     AccessibleRole::Edit,
     "Edit_UpdateInterval",
     "Update",
     DefaultAction::None,
     {179, 239, 118, 15}},
    {ElementOf(ImageButton::Refresh),
     AccessibleRole::PushButton,
     "Image_RefreshButton",
     "Send a DNS ping update now",
     DefaultAction::Press,
     {40, 48, 47, 21}},
    {ElementOf(ImageButton::Accept),
     AccessibleRole::PushButton,
     "Image_AcceptButton",
     "Accept changes",
     DefaultAction::Press,
     {87, 48, 47, 21}},
    {ElementOf(ImageButton::About),
     AccessibleRole::PushButton,
     "Image_AboutButton",
     "About Lumafort",
     DefaultAction::Press,
     {134, 48, 47, 21}},
    {ElementOf(ImageButton::Exit),
     AccessibleRole::PushButton,
     "Image_ExitButton",
     "Exit application",
     DefaultAction::Press,
     {181, 48, 47, 21}},
    {ElementOf(ImageButton::Hide),
     AccessibleRole::PushButton,
     "Image_HideButton",
     "Hide window",
     DefaultAction::Press,
     {329, 24, 14, 14}},
    {ElementOf(ImageButton::ScrollUp),
     AccessibleRole::PushButton,
     "Image_ScrollUpButton",
     "Scroll the status messages up",
     DefaultAction::Press,
     {307, 61, 15, 8}},
    {ElementOf(ImageButton::ScrollDown),
     AccessibleRole::PushButton,
     "Image_ScrollDownButton",
     "Scroll the status messages down",
     DefaultAction::Press,
     {307, 136, 15, 8}},
    {ElementOf(ImageButton::IntervalUp),
     AccessibleRole::PushButton,
     "Image_IntervalUpButton",
     "Increase interval by 15 minutes",
     DefaultAction::Press,
     {309, 232, 21, 12}},
    {ElementOf(ImageButton::IntervalDown),
     AccessibleRole::PushButton,
     "Image_IntervalDownButton",
     "Decrease interval by 15 minutes",
     DefaultAction::Press,
     {309, 244, 21, 13}},
    {ElementOf(ImageButton::AltPort),
     AccessibleRole::CheckBox,
     "Image_AltPortButton",
     "Alternate port",
     DefaultAction::Check,
     {223, 267, 14, 14}},
    {kStatusBoxElement,
     AccessibleRole::StatusBox,
     "Image_StatusArea",
     "Status messages",
     DefaultAction::None,
     {40, 70, 265, 64}},
    {ElementOf(WebLink::Service),
     AccessibleRole::Link,
     "Image_Nodara_Button",
     "www.nodara.example",
     DefaultAction::Jump,
     {40, 6, 112, 40}},
    {ElementOf(WebLink::Maker),
     AccessibleRole::Link,
     "Image_Lumafort_Button",
     "www.lumafort.example",
     DefaultAction::Jump,
     {208, 14, 112, 32}},
};

// SetUp runs the whole start-up before each test, which is why the status box already holds the
// start messages and Accept rests unavailable.
class WindowAccessibility : public MainFormTest {
  protected:
    void SetUp() override { Start(); }
    // The element is returned by value, so after an action changes its state a test must fetch it
    // again, as the check box test does.
    AccessibleElement Element(WindowElementId id) {
        return AccessibleElementOf(form, id, FakeWidth);
    }
};

class EveryElement : public WindowAccessibility,
                     public ::testing::WithParamInterface<ElementCase> {};

// One run per table row. Besides the table's fields it checks focus and the hit test: for Accept
// at {87, 48, 47, 21} the centre is (87 + 47 / 2, 48 + 21 / 2) = (110, 58), and the element found
// there must be Accept itself.
TEST_P(EveryElement, HasItsRoleNamePlaceAndDefaultAction) {
    const ElementCase& c = GetParam();
    const AccessibleElement element = Element(c.id);
    EXPECT_EQ(element.role, c.role);
    EXPECT_STREQ(element.elementName, c.elementName);
    EXPECT_EQ(element.name, c.name);
    EXPECT_EQ(element.action, c.action);
    EXPECT_EQ(element.rect.left, c.rect.left);
    EXPECT_EQ(element.rect.top, c.rect.top);
    EXPECT_EQ(element.rect.width, c.rect.width);
    EXPECT_EQ(element.rect.height, c.rect.height);
    // Every element but the resting Accept takes the focus.
    EXPECT_EQ(element.focusable, c.id != ElementOf(ImageButton::Accept));
    // The hit test finds the element at its centre.
    EXPECT_EQ(
        ElementAt(form, c.rect.left + c.rect.width / 2, c.rect.top + c.rect.height / 2, FakeWidth),
        c.id);
}

// ValuesIn takes the array as it stands, so each of its 16 rows becomes its own test; a row added
// to the table is checked without further changes here.
INSTANTIATE_TEST_SUITE_P(Table, EveryElement, ::testing::ValuesIn(kElementCases));

// The full list has every table row once in tab order, with the resting Accept still present,
// followed by the two labels. The ASSERT ends the test on a wrong count before the loop reads the
// expected names.
TEST_F(WindowAccessibility, EveryElementIsListedOnceInTabOrderThenTheLabels) {
    const std::vector<AccessibleElement> elements = AccessibleElements(form, FakeWidth);
    ASSERT_EQ(elements.size(), std::size(kElementCases) + kLabelElements.size());
    const char* expected[] = {
        "Edit_Username",
        "Edit_Password",
        "Edit_UpdateInterval",
        "Image_IntervalUpButton",
        "Image_IntervalDownButton",
        "Image_AltPortButton",
        "Image_RefreshButton",
        "Image_AcceptButton",
        "Image_AboutButton",
        "Image_ExitButton",
        "Image_StatusArea",
        "Image_ScrollUpButton",
        "Image_ScrollDownButton",
        "Image_HideButton",
        "Image_Nodara_Button",
        "Image_Lumafort_Button",
        "Label_LastUpdateTime",
        "Label_TimeToUpdate",
    };
    for (std::size_t i = 0; i < elements.size(); ++i) {
        EXPECT_STREQ(elements[i].elementName, expected[i]) << "at " << i;
    }
}

TEST_F(WindowAccessibility, TabSkipsTheRestingAcceptAndWrapsAround) {
    std::vector<WindowElementId> visited;
    WindowElementId at = ElementOf(EditField::Username);
    // Stepping forward once per entry of the tab order covers a full cycle from Username, so any
    // stop the order would reach appears in the visited list.
    for (std::size_t i = 0; i < kTabOrder.size(); ++i) {
        at = NextTabStop(form, at, true);
        visited.push_back(at);
    }
    // With nothing edited Accept is skipped in both directions: forward from Refresh lands on
    // About, and backward from About lands on Refresh.
    EXPECT_EQ(NextTabStop(form, ElementOf(ImageButton::Refresh), true),
              ElementOf(ImageButton::About));
    EXPECT_EQ(NextTabStop(form, ElementOf(ImageButton::About), false),
              ElementOf(ImageButton::Refresh));
    // The order wraps: forward from the last link returns to the first field, and backward from
    // the first field goes to the last link.
    EXPECT_EQ(NextTabStop(form, ElementOf(WebLink::Maker), true), ElementOf(EditField::Username));
    EXPECT_EQ(NextTabStop(form, ElementOf(EditField::Username), false), ElementOf(WebLink::Maker));
    EXPECT_EQ(std::count(visited.begin(), visited.end(), ElementOf(ImageButton::Accept)), 0);

    // Any edit makes Accept available, after which it becomes a tab stop in its place between
    // Refresh and About.
    form.EditTextChanged(EditField::Username, "home.nodara.example");
    EXPECT_EQ(NextTabStop(form, ElementOf(ImageButton::Refresh), true),
              ElementOf(ImageButton::Accept));
    // A label is outside the order: Tab from it starts at the first field.
    EXPECT_EQ(NextTabStop(form, ElementOf(WindowLabel::TimeToUpdate), true),
              ElementOf(EditField::Username));
}

// Resting Accept is reported unavailable and its default action does nothing and returns false;
// one edit turns it into an available, focusable button.
TEST_F(WindowAccessibility, AcceptIsUnavailableUntilAnEdit) {
    EXPECT_TRUE(Element(ElementOf(ImageButton::Accept)).unavailable);
    EXPECT_FALSE(DoDefaultAction(form, ElementOf(ImageButton::Accept)));
    form.EditTextChanged(EditField::Username, "home.nodara.example");
    const AccessibleElement accept = Element(ElementOf(ImageButton::Accept));
    EXPECT_FALSE(accept.unavailable);
    EXPECT_TRUE(accept.focusable);
}

// The action's name follows the state: Check while unchecked, Uncheck once checked. The same
// toggle swaps the picture and counts as an unaccepted change, just as a click does.
TEST_F(WindowAccessibility, CheckBoxShowsItsStateAndTogglesByItsAction) {
    AccessibleElement box = Element(ElementOf(ImageButton::AltPort));
    EXPECT_FALSE(box.checked);
    EXPECT_STREQ(DefaultActionName(box.action), "Check");
    EXPECT_TRUE(DoDefaultAction(form, box.id));
    box = Element(box.id);
    EXPECT_TRUE(box.checked);
    EXPECT_STREQ(DefaultActionName(box.action), "Uncheck");
    EXPECT_EQ(view.pictures[ImageButton::AltPort], Picture::AltPortChecked);
    EXPECT_TRUE(form.UnacceptedChanges());
}

// The password reads as one asterisk per character, so "secret" becomes six asterisks, and it is
// flagged as protected. The interval field is read-only and reads as its text, every 15 minutes at
// the default.
TEST_F(WindowAccessibility, EditsShowTheirTextsThePasswordMasked) {
    form.EditTextChanged(EditField::Username, "home.nodara.example");
    form.EditTextChanged(EditField::Password, "secret");
    EXPECT_EQ(Element(ElementOf(EditField::Username)).value, "home.nodara.example");
    const AccessibleElement password = Element(ElementOf(EditField::Password));
    EXPECT_EQ(password.value, "******");
    EXPECT_TRUE(password.protectedText);
    const AccessibleElement interval = Element(ElementOf(EditField::UpdateInterval));
    EXPECT_EQ(interval.value, "every 15 minutes");
    EXPECT_TRUE(interval.readOnly);
    EXPECT_EQ(interval.description, "Click the arrows to adjust the time in 15 minute increments");
}

// The value is the box's visible lines joined by newlines, and after a clear it is empty.
TEST_F(WindowAccessibility, StatusBoxHoldsItsVisibleLines) {
    // After the start-up: the start message and the request for settings.
    EXPECT_EQ(Element(kStatusBoxElement).value,
              "Lumafort Dynamic DNS Service has been started.\n"
              "Registry values were not present, using defaults.\n"
              "Please set initial settings, and click accept to save.");
    EXPECT_EQ(Element(kStatusBoxElement).description, "Right click for status box options");
    form.Log().Action_ClearStatusArea();
    EXPECT_EQ(Element(kStatusBoxElement).value, "");
    // A wrapped message reads whole: its continuation starts with the blank it broke at.
    form.Log().Action_ClearStatusArea();
    // At 10 pixels per character the first message breaks at its last blank that fits: "Settings
    // successfully" is 21 characters, and adding " saved" would make 27. The continuation keeps
    // its leading blank, so joining the lines without a newline restores the message exactly.
    view.pixelsPerCharacter = 10;  // 25 characters to a line
    form.Log().AddStatusMessage("Settings successfully saved to registry.");
    form.Log().AddStatusMessage("Done.");
    EXPECT_EQ(form.Log().StatusLine(2), " saved to registry.");
    EXPECT_EQ(Element(kStatusBoxElement).value, "Settings successfully saved to registry.\nDone.");
}

// A label's name is its current text and its width is that text measured by FakeWidth, 90 pixels
// for "No update sent.", so the rect changes whenever the text does.
TEST_F(WindowAccessibility, LabelsAreNamedByTheirTextsAndSizedToThem) {
    const AccessibleElement last = Element(ElementOf(WindowLabel::LastUpdateTime));
    EXPECT_EQ(last.name, "No update sent.");
    EXPECT_EQ(last.description, "Last update time");
    EXPECT_EQ(last.rect.width, FakeWidth("No update sent."));
    EXPECT_EQ(last.role, AccessibleRole::Label);
    // Before the countdown's first tick the label holds only its blanks.
    EXPECT_EQ(Element(ElementOf(WindowLabel::TimeToUpdate)).name, "");
    // One tick counts down from the default 15-minute interval, leaving 0:14:59, and the label's
    // text now gives it a width the hit test can find.
    Tick();
    EXPECT_EQ(Element(ElementOf(WindowLabel::TimeToUpdate)).name, "0:14:59 to go");
    EXPECT_EQ(ElementAt(form, 205, 155, FakeWidth), ElementOf(WindowLabel::TimeToUpdate));
}

// A default action runs the same code as a click. Refresh sends one update and clears its picture;
// IntervalUp adds 15 minutes, taking 15 to 30; each link issues its start command in the order the
// actions ran.
TEST_F(WindowAccessibility, DefaultActionsRunWhatAClickRuns) {
    // Stored settings give Refresh a host name in force, so the update is really sent.
    StoreSettings("home.nodara.example", "secret");
    const int before = transport.Updates();
    EXPECT_TRUE(DoDefaultAction(form, ElementOf(ImageButton::Refresh)));
    EXPECT_EQ(transport.Updates(), before + 1);
    EXPECT_EQ(view.pictures[ImageButton::Refresh], Picture::None);

    EXPECT_TRUE(DoDefaultAction(form, ElementOf(ImageButton::IntervalUp)));
    EXPECT_EQ(form.FieldText(EditField::UpdateInterval), "every 30 minutes");

    EXPECT_TRUE(DoDefaultAction(form, ElementOf(WebLink::Service)));
    EXPECT_TRUE(DoDefaultAction(form, ElementOf(WebLink::Maker)));
    EXPECT_EQ(view.commandLines,
              (std::vector<std::string>{"start www.nodara.example", "start www.lumafort.example"}));

    // Elements whose action is None, the edit fields and the status box, return false and run
    // nothing.
    EXPECT_FALSE(DoDefaultAction(form, ElementOf(EditField::Username)));
    EXPECT_FALSE(DoDefaultAction(form, kStatusBoxElement));
}

// Both points lie outside every rect in the table; the leftmost element starts at x = 40.
TEST_F(WindowAccessibility, ThePointerOverTheBackgroundFindsNothing) {
    EXPECT_EQ(ElementAt(form, 2, 100, FakeWidth), std::nullopt);
    EXPECT_EQ(ElementAt(form, 340, 280, FakeWidth), std::nullopt);
}

// None has the empty name, so a screen reader announces no verb for edits, the status box or
// labels.
TEST(DefaultActionNames, AreTheVerbsScreenReadersSay) {
    EXPECT_STREQ(DefaultActionName(DefaultAction::None), "");
    EXPECT_STREQ(DefaultActionName(DefaultAction::Press), "Press");
    EXPECT_STREQ(DefaultActionName(DefaultAction::Check), "Check");
    EXPECT_STREQ(DefaultActionName(DefaultAction::Uncheck), "Uncheck");
    EXPECT_STREQ(DefaultActionName(DefaultAction::Jump), "Jump");
}

}  // namespace
}  // namespace lumafort
