// The platform's message-box styles mapped onto QMessageBox.
#include "platform/linux/desktop/message_box.h"

#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "ui/window_elements.h"

namespace lumafort {

namespace {

// The low four bits of a style pick the buttons and the next four bits pick the icon. For example,
// kMbYesNoCancel | kMbIconQuestion is 35, which masks to 3 for the buttons and 32 for the icon.
constexpr unsigned kButtonsMask = 0x0F;
constexpr unsigned kIconMask = 0xF0;
constexpr unsigned kMbOkCancel = 1;
constexpr unsigned kMbYesNoCancel = 3;
constexpr unsigned kMbIconQuestion = 32;
constexpr unsigned kMbIconInformation = 64;
constexpr int kIdCancel = 2;

// An icon field of 0, or any value other than the four handled here, shows no icon.
QMessageBox::Icon IconOf(unsigned style) {
    switch (style & kIconMask) {
        case kMbIconStop:
            return QMessageBox::Critical;
        case kMbIconQuestion:
            return QMessageBox::Question;
        case kMbIconExclamation:
            return QMessageBox::Warning;
        case kMbIconInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

// Every case lists at least one button, so the caller's front() and back() are always valid. The
// list order is the on-screen order. A button field of 0, or any value not listed, gives a lone
// OK.
std::vector<ButtonAnswer> ButtonsOf(unsigned style) {
    switch (style & kButtonsMask) {
        case kMbOkCancel:
            return {{QMessageBox::Ok, kIdOk}, {QMessageBox::Cancel, kIdCancel}};
        case kMbYesNoCancel:
            return {{QMessageBox::Yes, kIdYes},
                    {QMessageBox::No, kIdNo},
                    {QMessageBox::Cancel, kIdCancel}};
        case kMbYesNo:
            return {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}};
        default:
            return {{QMessageBox::Ok, kIdOk}};
    }
}

}  // namespace

int ShowStyledMessageBox(QWidget* parent, const std::string& text, const char* caption,
                         unsigned style) {
    // The caption and the text are read as Latin-1 bytes. The box starts with no buttons so that
    // only the style's buttons appear.
    QMessageBox box(IconOf(style), QString::fromLatin1(caption),
                    QString::fromLatin1(text.data(), static_cast<int>(text.size())),
                    QMessageBox::NoButton, parent);
    // The text is plain, so angle brackets and ampersands in a message show as typed and are not
    // read as markup.
    box.setTextFormat(Qt::PlainText);
    const std::vector<ButtonAnswer> buttons = ButtonsOf(style);
    for (const ButtonAnswer& button : buttons) {
        box.addButton(button.button);
    }
    // The first button is the default, as in the platform's own boxes.
    box.setDefaultButton(buttons.front().button);
    // With standard buttons only, exec() returns the StandardButton that was clicked. The loop
    // below maps it back to the model's answer number.
    const auto chosen = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const ButtonAnswer& button : buttons) {
        if (button.button == chosen) {
            return button.answer;
        }
    }
    // Closed without a button (Escape on a box without Cancel): the last button's answer.
    return buttons.back().answer;
}

}  // namespace lumafort
