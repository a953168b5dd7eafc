// Plays every window scenario of tests/scenarios against the desktop window: the same sessions
// that the Windows program's runner plays, with the same expected messages and stored bytes.
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <cstdio>

#include "desktop_fixture.h"
#include "scenario.h"

namespace lumafort::test {
namespace {

namespace fs = std::filesystem;

// Takes only the .scenario files of the folder and sorts them by path, so the test instances come
// in the same order on every run whatever order the directory listing gives.
std::vector<fs::path> ScenarioFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(LUMAFORT_SCENARIO_DIR)) {
        if (entry.path().extension() == ".scenario") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct TypeName {
    const char* name;
    RegistryType type;
};
constexpr TypeName kTypeNames[] = {
    {"REG_SZ", RegistryType::String},
    {"REG_BINARY", RegistryType::Binary},
    {"REG_DWORD", RegistryType::Dword},
};

// An unknown type name adds a non-fatal failure and returns Binary, so the rest of the stored
// check still runs and reports.
RegistryType TypeNamed(const std::string& name) {
    for (const TypeName& type : kTypeNames) {
        if (name == type.name) {
            return type.type;
        }
    }
    ADD_FAILURE() << "unknown value type " << name;
    return RegistryType::Binary;
}

// Each word from index from on is one byte in hex. With words {"V", "REG_BINARY", "0a", "ff"} and
// from 2 the result is {0x0a, 0xff}. stoul throws on a word that is not hex.
std::vector<std::uint8_t> HexBytes(const std::vector<std::string>& words, std::size_t from) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = from; i < words.size(); ++i) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(words[i], nullptr, 16)));
    }
    return bytes;
}

// Any name other than Yes or No must be OK. Another name fails the expectation but still answers
// Ok, so the box is closed either way.
QMessageBox::StandardButton AnswerNamed(const std::string& name) {
    if (name == "Yes") {
        return QMessageBox::Yes;
    }
    if (name == "No") {
        return QMessageBox::No;
    }
    EXPECT_EQ(name, "OK");
    return QMessageBox::Ok;
}

// Writes item only on a match. On false, Perform asserts with the name, so item is never read
// unset.
bool TrayItemNamed(const std::string& name, TrayMenuItem& item) {
    for (const TrayMenuEntry& entry : kTrayMenuEntries) {
        if (name == entry.name) {
            item = entry.item;
            return true;
        }
    }
    return false;
}

// On false the "type", "erase" and "expect-field" branches are skipped and the step falls through
// to "unknown step".
bool FieldNamed(const std::string& name, EditField& field) {
    for (const EditFieldElement& element : kEditFieldElements) {
        if (name == element.name) {
            field = element.field;
            return true;
        }
    }
    return false;
}

class ScenarioRun : public DesktopFixture, public testing::WithParamInterface<fs::path> {
  protected:
    // "message" lines only add to the expected list. Every other step first waits until the
    // program has written as many messages as are expected so far, so it acts only after the
    // output of the steps before it. After the last step the whole log, with its time stamps
    // normalised, must equal the expected list.
    void Play(const std::vector<ScenarioLine>& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const ScenarioLine& line = lines[i];
            SCOPED_TRACE(testing::Message() << GetParam().filename().string() << ":" << line.number
                                            << ": " << line.verb << " " << line.rest);
            if (line.verb == "message") {
                expectedMessages_.push_back(UnescapeText(line.rest));
                continue;
            }
            if (line.verb == "box") {
                // The skipped "box" line is armed by the loop below, before the step it follows
                // runs.
                continue;  // armed with the step before it
            }
            ASSERT_TRUE(WaitForMessages(expectedMessages_.size()))
                << "waited for message " << expectedMessages_.size() << ": "
                << expectedMessages_.back();
            // Boxes are armed before Perform because they open while the step runs; arming them
            // afterwards would leave the opened box unanswered.
            for (std::size_t next = i + 1; next < lines.size() && lines[next].verb == "box";
                 ++next) {
                ArmBox(lines[next].rest);
            }
            Perform(line);
            // ASSERTs inside Perform return only from Perform, so a fatal failure there has to be
            // checked here to stop the play.
            if (HasFatalFailure()) {
                return;
            }
            // Each box armed for this step must have opened and been answered before the next step
            // starts.
            ASSERT_TRUE(WaitUntil([this] { return boxes_.AllAnswered(); }))
                << "an announced message box did not open";
        }
        std::vector<std::string> normalised;
        for (const std::string& message : Messages()) {
            normalised.push_back(NormaliseTimeStamp(message));
        }
        // The whole list is compared, so an extra message also fails, even though every wait above
        // has passed.
        EXPECT_EQ(normalised, expectedMessages_);
    }

  private:
    // The format is "ANSWER CAPTION | TEXT". "Yes Changes not accepted | Continue?" gives the
    // answer Yes, the caption "Changes not accepted" and the text "Continue?", with the text
    // unescaped.
    void ArmBox(const std::string& rest) {
        const std::size_t blank = rest.find(' ');
        const std::size_t bar = rest.find(" | ");
        ASSERT_NE(bar, std::string::npos) << "box ANSWER CAPTION | TEXT";
        boxes_.Expect({rest.substr(blank + 1, bar - blank - 1), UnescapeText(rest.substr(bar + 3)),
                       AnswerNamed(rest.substr(0, blank))});
    }

    // Looks the element up by its object name. A miss adds a non-fatal failure and returns null,
    // and the caller asserts on that.
    QWidget* Element(const std::string& name) {
        auto* widget = Window().findChild<QWidget*>(QString::fromStdString(name));
        EXPECT_NE(widget, nullptr) << "no element " << name;
        return widget;
    }

    void Perform(const ScenarioLine& line) {
        const std::vector<std::string> words = SplitWords(line.rest);
        EditField field{};
        if (line.verb == "start") {
            Start(words);
            // Only a window started shown has a splash to wait for; a hidden start skips this.
            if (Window().isVisible()) {
                ASSERT_TRUE(WaitForSplashToPass());
            }
        } else if (line.verb == "click") {
            QWidget* widget = Element(line.rest);
            ASSERT_NE(widget, nullptr);
            ClickCentreOf(widget);
        } else if (line.verb == "type" && !words.empty() && FieldNamed(words[0], field)) {
            // The text is everything after the field name and one blank, so inner blanks are kept:
            // "type F a b" types "a b" into F.
            TypeInto(field, line.rest.substr(words[0].size() + 1));
        } else if (line.verb == "erase" && FieldNamed(line.rest, field)) {
            TypeInto(field, "");
        } else if (line.verb == "tray") {
            TrayMenuItem item{};
            ASSERT_TRUE(TrayItemNamed(line.rest, item)) << "no tray menu item " << line.rest;
            ChooseTrayItem(item);
        } else if (line.verb == "expect-shown") {
            // Any value other than "yes" expects the window hidden. Both the widget's visibility
            // and the form's own flag must agree.
            const bool shown = line.rest == "yes";
            EXPECT_TRUE(WaitUntil([&] { return Window().isVisible() == shown; }));
            EXPECT_EQ(Window().Form().WindowShown(), shown);
        } else if (line.verb == "expect-field" && !words.empty() && FieldNamed(words[0], field)) {
            EXPECT_EQ(Window().Field(field)->text().toStdString(),
                      line.rest.substr(words[0].size() + 1));
        } else if (line.verb == "stored" || line.verb == "stored-length") {
            CheckStored(line.verb, words);
        } else if (line.verb == "expect-ended") {
            EXPECT_TRUE(ended_);
            EXPECT_FALSE(Window().isVisible());
            EXPECT_FALSE(Window().TrayIcon().isVisible());
        } else {
            FAIL() << "unknown step";
        }
    }

    // Word 0 is the value name and word 1 its type name. Then come the hex bytes for "stored", or
    // one decimal length for "stored-length". At least three words are required.
    void CheckStored(const std::string& verb, const std::vector<std::string>& words) {
        ASSERT_GE(words.size(), 3u);
        RegistryValue value;
        ASSERT_EQ(QueryStored(words[0], value), kRegistrySuccess) << words[0];
        EXPECT_EQ(value.type, TypeNamed(words[1]));
        if (verb == "stored") {
            EXPECT_EQ(value.data, HexBytes(words, 2));
        } else {
            EXPECT_EQ(value.data.size(), std::stoul(words[2]));
        }
    }

    std::vector<std::string> expectedMessages_;
};

// Each instance plays one scenario file from ScenarioFiles.
TEST_P(ScenarioRun, PlaysAsWritten) {
    Play(ReadScenario(GetParam()));
}

// Each instance is named after its file's stem, so a failure names the scenario.
INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioRun, testing::ValuesIn(ScenarioFiles()),
                         [](const testing::TestParamInfo<fs::path>& info) {
                             return info.param.stem().string();
                         });

}  // namespace
}  // namespace lumafort::test
