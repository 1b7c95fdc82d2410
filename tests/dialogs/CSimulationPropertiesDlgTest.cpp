// The simulation properties dialog on real widgets, run as "Opciones -> Simulación" runs it:
// the time step through unit changes, typed and left or typed and not left, the refusals, the
// body list and the reference frame OK applies. Tests named Locale run again under a comma
// locale.
#include "dialogs/CSimulationPropertiesDlg.h"

#include "core/CCelestialBody.h"
#include "core/CStateBuffer.h"
#include "document/CRuvo01Doc.h"
#include "support/CountingHost.h"
#include "support/RecordingSink.h"
#include "support_ui/RunModal.h"
#include "support_ui/TypeInto.h"
#include "widgets/CDialogUnits.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Dlg = CSimulationPropertiesDlg;

using enum CTimeMeasure::Unit;

class CSimulationPropertiesDlgTest : public ::testing::Test {
protected:
    void SetUp() override { m_doc.SetHost(&m_host); }
    void TearDown() override { m_doc.SetHost(nullptr); }

    int Insert(const char* name) {
        CCelestialBody body;
        body.SetName(name);
        body.SetMass(1.0e20);
        return m_doc.InsertBody(body);
    }

    static QLineEdit* TimeEdit(QWidget& d) {
        return d.findChild<QLineEdit*>(CDialogUnits::ControlName(Dlg::kTimeValue));
    }
    static QComboBox* Combo(QWidget& d, int id) {
        return d.findChild<QComboBox*>(CDialogUnits::ControlName(id));
    }
    static std::string TimeText(QWidget& d) { return TimeEdit(d)->text().toStdString(); }
    static void Click(QWidget& d, int id) {
        QTest::mouseClick(d.findChild<QAbstractButton*>(CDialogUnits::ControlName(id)), Qt::LeftButton);
    }
    static void TypeTime(QWidget& d, const QString& text) { TypeInto(TimeEdit(d), text); }
    static void ChooseUnit(QWidget& d, int unit) { Combo(d, Dlg::kTimeUnit)->setCurrentIndex(unit); }

    // "Opciones -> Simulación" with a user who does act() in the open dialog.
    int RunCommand(const std::function<void(Dlg&)>& act) {
        return RunModal<Dlg>([this] { return Dlg::EditSimulation(m_doc, nullptr); }, act);
    }

    void ExpectFrame(int mode, int chosenId) const {
        EXPECT_EQ(m_doc.GetReferenceFrameMode(), mode);
        EXPECT_EQ(m_doc.GetSimulation().GetChosenBodyId(), chosenId);
    }
    void ExpectStep(int unit, double value) const {
        const CTimeMeasure step = m_doc.GetTimeStep();
        EXPECT_EQ(step.GetUnit(), unit);
        EXPECT_NEAR(step.GetValue(), value, std::abs(value) * 1e-15);
    }

    RecordingSink m_sink;
    CountingHost m_host;
    CRuvo01Doc m_doc;
};

// The number shown always expresses the same step in the unit shown.
TEST_F(CSimulationPropertiesDlgTest, UnitChangesKeepTheStepLocale) {
    std::vector<std::string> shown;
    std::vector<std::string> units;
    const int result = RunCommand([&](Dlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Propiedades Simulación"));
        shown.push_back(TimeText(d));
        units.push_back(Combo(d, Dlg::kTimeUnit)->currentText().toStdString());
        for (int unit : {kMinutes, kDays}) {
            ChooseUnit(d, unit);
            shown.push_back(TimeText(d));
        }
        Click(d, Dlg::kOk);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "60", "0.0416666666666667"}));
    EXPECT_EQ(units, std::vector<std::string>{"hora"});
    // One hour, expressed in days to every digit rather than the 15 shown.
    ExpectStep(kDays, 1.0 / 24.0);
    EXPECT_NEAR(m_doc.GetTimeStep().GetValueSI(), 3600.0, 1e-9);
    EXPECT_EQ(m_host.refreshes, 1);
    EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_F(CSimulationPropertiesDlgTest, AStepTypedAndLeftIsWhatTheUnitChangeConverts) {
    std::string shown;
    RunCommand([&](Dlg& d) {
        TypeTime(d, QStringLiteral("2"));
        QTest::keyClick(TimeEdit(d), Qt::Key_Tab); // leaves the field
        ASSERT_FALSE(TimeEdit(d)->hasFocus());
        ChooseUnit(d, kMinutes);
        shown = TimeText(d);
        Click(d, Dlg::kOk);
    });
    EXPECT_EQ(shown, "120");
    ExpectStep(kMinutes, 120.0);
}

// OK reads the field itself: a step typed and never left (no focus change, no Return) is
// checked and delivered like any other.
TEST_F(CSimulationPropertiesDlgTest, OkTakesAStepTypedAndNotLeftLocale) {
    struct Case {
        const char* label;
        int unit; // chosen before typing
        const char* typed;
        double value;
    };
    const std::vector<Case> cases = {
        {"hours", kHours, "2.5", 2.5},
        {"minutes", kMinutes, "90", 90.0},
        {"a large step in years", kYears, "1e3", 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RunCommand([&](Dlg& d) {
            ChooseUnit(d, c.unit);
            TypeTime(d, QString::fromLatin1(c.typed));
            ASSERT_TRUE(TimeEdit(d)->hasFocus());
            d.accept(); // what the default button does, without taking the focus
        });
        ExpectStep(c.unit, c.value);
    }
    EXPECT_TRUE(m_sink.Messages().empty());

    // Refused as well: OK does not wait for the field to be left.
    bool stayedOpen = false;
    RunCommand([&](Dlg& d) {
        TypeTime(d, QStringLiteral("-3"));
        d.accept();
        stayedOpen = d.isVisible();
        d.reject();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_sink.Messages(), std::vector<std::string>{"Introduzca un número mayor que cero."});
    ExpectStep(kYears, 1000.0);
}

// A refused step keeps the dialog open on the field, and nothing is applied: neither the step
// nor the frame chosen alongside it.
TEST_F(CSimulationPropertiesDlgTest, RefusesStepsThatAreNotPositiveNumbersLocale) {
    static constexpr const char* kNumber = "Introduzca un número.";
    static constexpr const char* kPositive = "Introduzca un número mayor que cero.";
    struct Case {
        const char* typed;
        int unit;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"0", kHours, kPositive},      {"-1", kHours, kPositive},  {"-0", kMinutes, kPositive},
        {"1e-400", kHours, kPositive}, // too small to be told from zero
        {"1e-310", kHours, kPositive}, // a denormal
        {"nan", kHours, kNumber},      {"inf", kHours, kNumber},   {"-inf", kHours, kNumber},
        {"1e999", kHours, kNumber},    {"abc", kHours, kNumber},   {"", kHours, kNumber},
        {"1,5", kHours, kNumber},      {"1e306", kYears, kNumber}, // finite as typed, not in seconds
    };
    Insert("Sol");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_sink.Clear();
        bool stayedOpen = false;
        bool focused = false;
        const int result = RunCommand([&](Dlg& d) {
            Click(d, Dlg::kCentreOfMass);
            ChooseUnit(d, c.unit);
            TypeTime(d, QString::fromLatin1(c.typed));
            Click(d, Dlg::kOk);
            stayedOpen = d.isVisible();
            focused = QApplication::focusWidget() == TimeEdit(d);
            d.reject();
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(m_sink.Messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(focused);
        ExpectStep(kHours, 1.0);
        ExpectFrame(0, -1);
    }
    EXPECT_EQ(m_host.refreshes, 0);
}

TEST_F(CSimulationPropertiesDlgTest, CancelAndEscapeChangeNothing) {
    Insert("Sol");
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        const int result = RunCommand([&](Dlg& d) {
            Click(d, Dlg::kBody);
            TypeTime(d, QStringLiteral("5"));
            QTest::keyClick(TimeEdit(d), Qt::Key_Tab);
            ChooseUnit(d, kDays);
            if (escape) {
                QTest::keyClick(TimeEdit(d), Qt::Key_Escape);
            } else {
                Click(d, Dlg::kCancel);
            }
        });
        EXPECT_EQ(result, 0);
        ExpectStep(kHours, 1.0);
        ExpectFrame(0, -1);
    }
    EXPECT_EQ(m_host.refreshes, 0);
}

// The list holds every body in the document's order with its id; the reference body is
// selected wherever it stands, the first entry when there is none.
TEST_F(CSimulationPropertiesDlgTest, ListsTheBodiesAndSelectsTheReferenceBody) {
    Insert("Sol");
    const int a = Insert("Mercurio");
    const int b = Insert("Venus");
    const int tierra = Insert("Tierra");
    ASSERT_EQ(tierra, 3);
    EXPECT_EQ(0, m_doc.DeleteBody(a));
    EXPECT_EQ(0, m_doc.DeleteBody(b));
    struct Case {
        const char* label;
        int mode;
        int chosen;
        int selected; // list position
        int checked;  // radio button id
    };
    const std::vector<Case> cases = {
        {"body id 3 after ids 1 and 2 deleted", 2, 3, 1, Dlg::kBody},
        {"centre of mass", 1, -1, 0, Dlg::kCentreOfMass},
        {"absolute origin", 0, -1, 0, Dlg::kOrigin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_doc.SetReferenceFrame(c.mode, c.chosen);
        std::vector<std::string> names;
        std::vector<int> ids;
        int selected = -2;
        bool checked = false;
        RunCommand([&](Dlg& d) {
            QComboBox* list = Combo(d, Dlg::kBodyList);
            for (int i = 0; i < list->count(); ++i) {
                names.push_back(list->itemText(i).toStdString());
                ids.push_back(list->itemData(i).toInt());
            }
            selected = list->currentIndex();
            checked = d.findChild<QRadioButton*>(CDialogUnits::ControlName(c.checked))->isChecked();
            Click(d, Dlg::kCancel);
        });
        EXPECT_EQ(names, (std::vector<std::string>{"Sol", "Tierra"}));
        EXPECT_EQ(ids, (std::vector<int>{0, 3}));
        EXPECT_EQ(selected, c.selected);
        EXPECT_TRUE(checked);
    }
}

TEST_F(CSimulationPropertiesDlgTest, OkAppliesTheChosenFrame) {
    struct Case {
        const char* label;
        bool bodies;
        int button;
        int entry; // list position to choose, -1 to leave
        int mode;
        int chosen; // expected after OK
    };
    const std::vector<Case> cases = {
        {"a body", true, Dlg::kBody, 1, 2, 3},
        {"the listed body left as selected", true, Dlg::kBody, -1, 2, 0},
        {"centre of mass", true, Dlg::kCentreOfMass, -1, 1, -1},
        {"absolute origin", true, Dlg::kOrigin, -1, 0, -1},
        {"a body with no bodies to choose: the frame as it was", false, Dlg::kBody, -1, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(0, m_doc.ResetScenario());
        if (c.bodies) {
            Insert("Sol");
            Insert("Mercurio");
            Insert("Venus");
            Insert("Tierra");
            EXPECT_EQ(0, m_doc.DeleteBody(1));
            EXPECT_EQ(0, m_doc.DeleteBody(2));
        }
        // From the centre of mass, so that every choice changes something.
        m_doc.SetReferenceFrame(1, -1);
        const int result = RunCommand([&](Dlg& d) {
            Click(d, c.button);
            if (c.entry >= 0) {
                Combo(d, Dlg::kBodyList)->setCurrentIndex(c.entry);
            }
            Click(d, Dlg::kOk);
        });
        EXPECT_EQ(result, 1);
        ExpectFrame(c.mode, c.chosen);
    }
    EXPECT_TRUE(m_sink.Messages().empty());
}

// OK stores only what changed: confirming the step and frame as they were leaves the scenario
// unmodified and its settings where the undo history expects them.
TEST_F(CSimulationPropertiesDlgTest, OkLeavesWhatDidNotChangeAlone) {
    struct Case {
        const char* label;
        std::function<void(Dlg&)> act;
        bool modified; // the step was stored
        bool moved;    // some setting was stored (step or frame)
        double stepSI; // seconds, after OK
    };
    const std::vector<Case> cases = {
        {"nothing", [](Dlg&) {}, false, false, 3600.0},
        {"the same step typed again", [](Dlg& d) { TypeTime(d, QStringLiteral("1")); }, false, false, 3600.0},
        {"the same frame chosen again", [](Dlg& d) { Click(d, Dlg::kBody); }, false, false, 3600.0},
        {"another unit", [](Dlg& d) { ChooseUnit(d, kMinutes); }, true, true, 3600.0},
        {"another step", [](Dlg& d) { TypeTime(d, QStringLiteral("2")); }, true, true, 7200.0},
        {"another frame", [](Dlg& d) { Click(d, Dlg::kCentreOfMass); }, false, true, 3600.0},
    };
    const int sol = Insert("Sol");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_doc.SetReferenceFrame(2, sol);
        CTimeMeasure hour;
        hour.SetUnit(kHours);
        hour.SetValue(1.0);
        EXPECT_EQ(0, m_doc.SetTimeStep(hour));
        m_doc.SetModified(false);
        const unsigned revision = m_doc.GetSettingsRevision();
        RunCommand([&](Dlg& d) {
            c.act(d);
            Click(d, Dlg::kOk);
        });
        EXPECT_EQ(m_doc.IsModified(), c.modified);
        EXPECT_EQ(m_doc.GetSettingsRevision() != revision, c.moved);
        EXPECT_NEAR(m_doc.GetTimeStep().GetValueSI(), c.stepSI, 1e-9);
    }
}

// A run in progress on threads of its own, as the main frame starts one, until destroyed.
class BackgroundRun {
public:
    explicit BackgroundRun(CRuvo01Doc& doc) : m_doc(doc) {
        CSimulation& engine = m_doc.GetSimulation();
        CStateBuffer& buffer = m_doc.GetStateBuffer();
        engine.PrepareRun();
        m_display = std::thread([&buffer] {
            CBodyList state;
            while (buffer.Get(state) == 0 && state.GetTime() >= 0.0) {
            }
        });
        m_compute = std::thread([&engine, &buffer] { engine.Run(buffer); });
    }
    ~BackgroundRun() {
        m_doc.RequestStop();
        m_compute.join();
        m_display.join();
    }
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

private:
    CRuvo01Doc& m_doc;
    std::thread m_display;
    std::thread m_compute;
};

TEST_F(CSimulationPropertiesDlgTest, TheIntegratorIsChosenWhileStoppedOrPausedAndOnlyOkStoresIt) {
    using Choice = CSimulation::IntegratorChoice;
    Insert("Sol");
    std::vector<std::string> items;
    RunCommand([&](Dlg& d) {
        QComboBox* list = Combo(d, Dlg::kIntegrator);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i) {
            items.push_back(list->itemText(i).toStdString());
        }
        EXPECT_EQ(list->currentIndex(), 0);
        EXPECT_TRUE(list->isEnabled());
        list->setCurrentIndex(1);
        Click(d, Dlg::kCancel);
    });
    EXPECT_EQ(items, (std::vector<std::string>{"Runge-Kutta 4", "Gauss-Radau 15 adaptativo"}));
    EXPECT_EQ(m_doc.GetIntegratorChoice(), Choice::kRungeKutta4);

    // Paused: still changeable; OK stores it in the document and the engine.
    m_doc.GetSimulation().RequestPause();
    ASSERT_EQ(m_doc.GetSimulation().GetRunState(), CSimulation::kPaused);
    m_doc.SetModified(false);
    EXPECT_EQ(RunCommand([&](Dlg& d) {
                  QComboBox* list = Combo(d, Dlg::kIntegrator);
                  EXPECT_TRUE(list->isEnabled());
                  list->setCurrentIndex(1);
                  Click(d, Dlg::kOk);
              }),
              1);
    EXPECT_EQ(m_doc.GetSimulation().GetIntegratorChoice(), Choice::kGaussRadau15);
    EXPECT_TRUE(m_doc.IsModified());
    m_doc.GetSimulation().RequestStop();

    // Opened again, it shows the document's choice; OK alone changes nothing.
    m_doc.SetModified(false);
    RunCommand([&](Dlg& d) {
        EXPECT_EQ(Combo(d, Dlg::kIntegrator)->currentIndex(), 1);
        Click(d, Dlg::kOk);
    });
    EXPECT_EQ(m_doc.GetIntegratorChoice(), Choice::kGaussRadau15);
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(CSimulationPropertiesDlgTest, DuringARunTheIntegratorIsShownButCannotBeChanged) {
    using Choice = CSimulation::IntegratorChoice;
    Insert("Sol");
    Insert("Tierra");
    BackgroundRun run(m_doc);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_doc.IsRunning(); }, 10000));
    bool enabled = true;
    RunCommand([&](Dlg& d) {
        QComboBox* list = Combo(d, Dlg::kIntegrator);
        enabled = list->isEnabled();
        EXPECT_EQ(list->currentIndex(), 0);
        // Even a list changed behind the user's back stores nothing during a run.
        list->setCurrentIndex(1);
        Click(d, Dlg::kOk);
    });
    EXPECT_FALSE(enabled);
    EXPECT_EQ(m_doc.GetIntegratorChoice(), Choice::kRungeKutta4);
}

} // namespace
