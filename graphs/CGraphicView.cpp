#include "graphs/CGraphicView.h"

#include "core/CBodyList.h"
#include "core/CMessageSink.h"
#include "core/CNumberText.h"
#include "core/CRunRecord.h"
#include "core/CSimulation.h"
#include "document/CAtomicFile.h"
#include "document/CCsvField.h"
#include "document/CFileError.h"
#include "document/CRuvo01Doc.h"
#include "graphs/CGraphFigure.h"
#include "graphs/CGraphWnd.h"
#include "units/CTimeCombo.h"
#include "widgets/CBodyNameList.h"
#include "widgets/CDialogUnits.h"
#include "widgets/CNumberField.h"
#include "widgets/CNumberTextQt.h"

#include <QBuffer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

// 17 significant digits: what a double needs to read back as itself.
void AppendExact(std::string& out, double value) {
    out += CNumberText::Exact(value);
}

// A CSV cell: quoted when it holds a separator, a quote or a line break.
void AppendCell(std::string& out, const QString& text) {
    out += CCsvField::Quote(text.toStdString());
}

// Says why path could not be written, when the writer knows.
void SayCannotWrite(const QString& path, int error) {
    QString text = QString::fromUtf8(CGraphicView::kCannotWriteMessage).arg(path);
    if (error != 0) {
        text += QStringLiteral(": ") + QString::fromStdString(CFileError::Text(error));
    }
    CMessageSink::ShowMessage(text.toStdString());
}

} // namespace

CGraphicView::CGraphicView(CRuvo01Doc* doc, unsigned templateId, int widthUnits, int heightUnits,
                           int maxBodies, QWidget* parent)
    : CReSizeFormView(templateId, widthUnits, heightUnits, parent), m_doc(doc), m_maxBodies(maxBodies) {}

CGraphicView::~CGraphicView() {
    // The plots point into the series, which go first.
    for (Plot& plot : m_plots) {
        plot.wnd->ClearSeries();
    }
}

void CGraphicView::AddTwoPlotRules(const TwoPlots& panel) {
    const auto add = [this](int id, int flags) {
        AddControl(static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(flags));
    };
    add(panel.upperGroup, kStretchWidth | kStretchHeight);
    add(panel.upperPlot, kStretchWidth | kStretchHeight);
    add(panel.upperBar, kStretchHeight);
    add(kHorizontalBar, kStretchWidth | kMoveDown);
    for (int id : panel.corner) {
        add(id, kMoveRight | kMoveDown);
    }
    add(panel.lowerGroup, kStretchWidth | kMoveDown);
    add(panel.lowerPlot, kStretchWidth | kMoveDown);
    for (int id : panel.lowerColumn) {
        add(id, kMoveDown);
    }
}

QGroupBox* CGraphicView::AddGroup(int id, const QString& title, int x, int y, int w, int h) {
    auto* box = new QGroupBox(title, GetForm());
    if (id >= 0) {
        box->setObjectName(CDialogUnits::ControlName(id));
    }
    GetLayout().Add(box, x, y, w, h);
    return box;
}

QLabel* CGraphicView::AddLabel(int id, const QString& text, int x, int y, int w, int h) {
    auto* label = new QLabel(text, GetForm());
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (id >= 0) {
        label->setObjectName(CDialogUnits::ControlName(id));
    }
    GetLayout().Add(label, x, y, w, h);
    return label;
}

CGraphWnd* CGraphicView::AddPlotArea(int id, int x, int y, int w, int h) {
    auto* plot = new CGraphWnd(GetForm());
    plot->setObjectName(CDialogUnits::ControlName(id));
    plot->setFocusPolicy(Qt::TabFocus);
    GetLayout().Add(plot, x, y, w, h);
    return plot;
}

QScrollBar* CGraphicView::AddBar(int id, Qt::Orientation orientation, int x, int y, int w, int h) {
    auto* bar = new QScrollBar(orientation, GetForm());
    bar->setObjectName(CDialogUnits::ControlName(id));
    GetLayout().Add(bar, x, y, w, h);
    return bar;
}

QLineEdit* CGraphicView::AddEdit(int id, int x, int y, int w, int h) {
    auto* edit = new QLineEdit(GetForm());
    edit->setObjectName(CDialogUnits::ControlName(id));
    GetLayout().Add(edit, x, y, w, h);
    // Room for any scale "Generar" writes.
    GetLayout().Reserve(edit, QStringLiteral("-8.888e-308"));
    return edit;
}

QPushButton* CGraphicView::AddButton(int id, const QString& text, int x, int y, int w, int h) {
    auto* button = new QPushButton(text, GetForm());
    button->setObjectName(CDialogUnits::ControlName(id));
    button->setAutoDefault(false);
    GetLayout().Add(button, x, y, w, h);
    return button;
}

QListWidget* CGraphicView::AddBodyList(int id, int x, int y, int w, int h) {
    m_list = new QListWidget(GetForm());
    m_list->setObjectName(CDialogUnits::ControlName(id));
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->setSortingEnabled(true);
    GetLayout().Add(m_list, x, y, w, h);
    return m_list;
}

CTimeCombo* CGraphicView::AddTimeCombo(int id, int x, int y, int w) {
    m_timeCombo = new CTimeCombo(GetForm());
    m_timeCombo->setObjectName(CDialogUnits::ControlName(id));
    m_timeCombo->setEnabled(false);
    GetLayout().AddAtNaturalHeight(m_timeCombo, x, y, w);
    return m_timeCombo;
}

QLineEdit* CGraphicView::AddXScaleEdit(int x, int y, int w, int h, bool enabled) {
    m_xScaleEdit = new QLineEdit(GetForm());
    m_xScaleEdit->setObjectName(CDialogUnits::ControlName(kXScale));
    m_xScaleEdit->setEnabled(enabled);
    GetLayout().Add(m_xScaleEdit, x, y, w, h);
    return m_xScaleEdit;
}

void CGraphicView::AddPlot(CGraphWnd* wnd, QScrollBar* bar, QLineEdit* scaleEdit, const QString& scaleText,
                           QPushButton* fit, const QString& title) {
    const int index = static_cast<int>(m_plots.size());
    m_plots.push_back({wnd, bar, scaleEdit, fit, 1.0, scaleText, title});
    scaleEdit->setText(scaleText);
    connect(fit, &QPushButton::clicked, this, [this, index] { OnFit(index); });
    connect(bar, &QScrollBar::valueChanged, this, [this, index](int value) {
        CGraphWnd* plot = m_plots[index].wnd;
        plot->SetOriginY(value);
        plot->update();
    });
    connect(scaleEdit, &QLineEdit::editingFinished, this, [this, index] { OnScaleEdited(index); });
    connect(wnd, &CGraphWnd::heightChanged, this,
            [this, index](int height) { OnPlotHeightChanged(index, height); });
    wnd->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(wnd, &QWidget::customContextMenuRequested, this,
            [this, index](const QPoint& at) { ShowPlotMenu(index, at); });
}

void CGraphicView::SetGenerateButton(QPushButton* button) {
    m_generate = button;
    connect(button, &QPushButton::clicked, this, &CGraphicView::OnGenerate);
}

void CGraphicView::SetUpStepping(QScrollBar* bar, int minimum, int maximum, int position) {
    const QSignalBlocker block(bar);
    bar->setRange(minimum, maximum);
    // A line is one step, a page a tenth of the range; a drag counts only where it ends.
    bar->setSingleStep(1);
    bar->setPageStep((maximum - minimum) / 10);
    bar->setTracking(false);
    bar->setValue(position);
}

void CGraphicView::FinishSetUp() {
    CBodyNameList::AppendTo(*m_list, *m_doc);
    // The x scale is the time step in its own unit: the readout then counts recorded time.
    m_timeCombo->Assign(m_doc->GetTimeStep());
    m_timeCombo->FillUnits();
    m_xScale = m_timeCombo->GetValue();
    m_xScaleEdit->setText(CNumberField::Format(m_xScale));
    GetLayout().Reserve(m_xScaleEdit, m_xScaleEdit->text());
    LayOutForm();

    SetUpStepping(m_horizontalBar, 0, m_doc->GetSimulation().GetHistoryCount(), 0);
    connect(m_horizontalBar, &QScrollBar::valueChanged, this, [this](int value) {
        for (Plot& plot : m_plots) {
            plot.wnd->SetHorizontalOffset(value);
            plot.wnd->update();
        }
    });
    for (Plot& plot : m_plots) {
        plot.wnd->SetXScale(m_xScale);
        const int height = plot.wnd->height();
        SetUpStepping(plot.bar, 0, height, height / 2);
        plot.wnd->SetOriginY(height / 2);
    }
}

void CGraphicView::OnPlotHeightChanged(int plot, int height) {
    // The axis may be scrolled anywhere within the plot's rows, whatever size it has now.
    Plot& p = m_plots[static_cast<std::size_t>(plot)];
    SetUpStepping(p.bar, 0, height, std::clamp(p.wnd->GetOriginY(), 0, height));
}

CGraphWnd* CGraphicView::GetPlot(int plot) const {
    return plot >= 0 && plot < GetPlotCount() ? m_plots[static_cast<std::size_t>(plot)].wnd : nullptr;
}

QScrollBar* CGraphicView::GetVerticalBar(int plot) const {
    return plot >= 0 && plot < GetPlotCount() ? m_plots[static_cast<std::size_t>(plot)].bar : nullptr;
}

QPushButton* CGraphicView::GetFitButton(int plot) const {
    return plot >= 0 && plot < GetPlotCount() ? m_plots[static_cast<std::size_t>(plot)].fit : nullptr;
}

QLineEdit* CGraphicView::GetScaleEdit(int plot) const {
    return plot >= 0 && plot < GetPlotCount() ? m_plots[static_cast<std::size_t>(plot)].edit : nullptr;
}

double CGraphicView::GetScale(int plot) const {
    return plot >= 0 && plot < GetPlotCount() ? m_plots[static_cast<std::size_t>(plot)].scale : 0.0;
}

int CGraphicView::SelectBody(int id, bool on) {
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        if (item->data(Qt::UserRole).toInt() == id) {
            item->setSelected(on);
            return 0;
        }
    }
    return -1;
}

double CGraphicView::Largest(const std::vector<double>& series) {
    double largest = 0.0;
    for (double v : series) {
        if (v > largest) { // false for a gap
            largest = v;
        }
    }
    return largest;
}

double CGraphicView::Smallest(const std::vector<double>& series) {
    double smallest = 0.0;
    for (double v : series) {
        if (v < smallest) {
            smallest = v;
        }
    }
    return smallest;
}

double CGraphicView::LargestMagnitude(const std::vector<double>& series) {
    double largest = 0.0;
    for (double v : series) {
        if (std::abs(v) > largest) {
            largest = std::abs(v);
        }
    }
    return largest;
}

void CGraphicView::OnGenerate() {
    const int count = m_doc->GetSimulation().GetHistoryCount();
    if (count <= 0 && EmptyHistoryMessage()) {
        CMessageSink::ShowMessage(EmptyHistoryMessage());
        return;
    }
    for (Plot& plot : m_plots) {
        plot.wnd->ClearSeries();
        plot.scale = 1.0;
    }
    m_series.clear();
    m_times.clear();
    ReadControls();

    std::vector<int> ids;
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->isSelected()) {
            ids.push_back(m_list->item(row)->data(Qt::UserRole).toInt());
        }
    }
    if (static_cast<int>(ids.size()) > m_maxBodies) {
        // The plots have ten slots: the first ones in list order are drawn, and the user told so.
        ids.resize(static_cast<std::size_t>(m_maxBodies));
        CMessageSink::ShowMessage(QString::fromUtf8(kTooManyMessage).arg(m_maxBodies).toStdString());
    }

    const std::vector<Quantity> quantities = Quantities();
    const int perBody = static_cast<int>(quantities.size());
    const int bodies = static_cast<int>(ids.size());
    m_series.reserve(static_cast<std::size_t>(bodies * perBody));
    for (int j = 0; j < bodies; ++j) {
        // A body that no record holds keeps the colour the document gives it.
        CCelestialBody body;
        const bool known = m_doc->GetBodyCopyById(ids[j], body) == 0;
        const QString name = known ? QString::fromUtf8(body.GetNameText()) : QString::number(ids[j]);
        for (int q = 0; q < perBody; ++q) {
            Series series;
            series.id = ids[j];
            series.quantity = q;
            series.plot = quantities[q].plot;
            series.slot = SlotOf(j, q);
            series.colour = known ? body.GetColour() : CCelestialBody::kDefaultColour;
            series.name = name;
            series.title = name + u' ' + quantities[q].name;
            series.values.assign(static_cast<std::size_t>(std::max(count, 0)), kGap);
            m_series.push_back(std::move(series));
        }
    }
    ReadHistory(std::max(count, 0), bodies, perBody);

    for (Series& series : m_series) {
        Plot& plot = m_plots[static_cast<std::size_t>(series.plot)];
        RaiseScale(series.quantity, series.values, plot.scale);
        // The slots were handed out by this view.
        static_cast<void>(plot.wnd->SetSeries(series.slot, series.values.data(),
                                              static_cast<int>(series.values.size()), series.colour,
                                              series.name));
    }
    for (Plot& plot : m_plots) {
        plot.text = CNumberTextQt::Exponent(plot.scale, 3);
        plot.edit->setText(plot.text);
        plot.wnd->SetYScale(plot.scale);
        plot.wnd->update();
    }
}

void CGraphicView::ReadHistory(int count, int bodies, int quantities) {
    const CSimulation& engine = m_doc->GetSimulation();
    m_times.assign(static_cast<std::size_t>(count), kGap);
    const double step = m_doc->GetTimeStep().GetValueSI();
    // Consecutive records share their roster: where each body sits, its mass and colour are
    // looked up once per roster, not once per record.
    const CBodyList* roster = nullptr;
    std::vector<int> index(static_cast<std::size_t>(bodies), -1);
    std::vector<double> mass(static_cast<std::size_t>(bodies), kGap);
    std::vector<int> colour(static_cast<std::size_t>(bodies), 0);
    std::vector<double> out(static_cast<std::size_t>(quantities), kGap);
    double previousStamp = kGap;
    for (int i = 0; i < count; ++i) {
        const CRunHistory::Record record = engine.GetHistoryState(i);
        if (!record) {
            continue;
        }
        // Record i holds the bodies where the step that ended at its stamp began.
        m_times[static_cast<std::size_t>(i)] = i == 0 ? record->GetTime() - step : previousStamp;
        previousStamp = record->GetTime();
        if (record->GetRoster().get() != roster) {
            roster = record->GetRoster().get();
            // Held once for all the lookups: the list's own locking is then only a re-entry.
            const auto lock = roster ? roster->Lock() : std::unique_lock<std::recursive_mutex>();
            for (int j = 0; j < bodies; ++j) {
                const int id = m_series[static_cast<std::size_t>(j * quantities)].id;
                // Bodies mostly keep their places from one roster to the next.
                const CCelestialBody* body = roster && index[j] >= 0 ? roster->GetPtrAt(index[j]) : nullptr;
                int at = index[j];
                if (!body || body->GetId() != id) {
                    at = roster ? roster->IndexOfId(id) : -1;
                    body = at >= 0 ? roster->GetPtrAt(at) : nullptr;
                }
                index[j] = body ? at : -1;
                mass[j] = body ? body->GetMass() : kGap;
                colour[j] = body ? body->GetColour() : 0;
            }
        }
        for (int j = 0; j < bodies; ++j) {
            const double* values = index[j] >= 0 ? record->GetValues(index[j]) : nullptr;
            if (!values) {
                continue;
            }
            Evaluate(values, mass[j], out.data());
            for (int q = 0; q < quantities; ++q) {
                Series& series = m_series[static_cast<std::size_t>(j * quantities + q)];
                series.values[static_cast<std::size_t>(i)] = out[q];
                // The latest record that holds the body gives its colour.
                series.colour = colour[j];
            }
        }
    }
}

void CGraphicView::OnScaleEdited(int plot) {
    if (plot < 0 || plot >= GetPlotCount()) {
        return;
    }
    Plot& p = m_plots[static_cast<std::size_t>(plot)];
    double value = 0.0;
    if (CNumberField::Parse(p.edit->text(), value) != CNumberField::kNumber || !std::isfinite(value)) {
        p.edit->setText(p.text);
        CMessageSink::ShowMessage(CNumberField::kNotANumberMessage);
        return;
    }
    p.scale = value;
    p.text = p.edit->text();
    p.wnd->SetYScale(value);
    p.wnd->update();
}

void CGraphicView::OnFit(int plot) {
    if (plot < 0 || plot >= GetPlotCount()) {
        return;
    }
    Plot& p = m_plots[static_cast<std::size_t>(plot)];
    double scale = 0.0;
    int origin = 0;
    if (!p.wnd->FitRange(scale, origin)) {
        return;
    }
    // The scale is the one its field shows, so leaving the field later changes nothing; the rows
    // kept free take up the rounding.
    p.text = CNumberTextQt::Exponent(scale, 3);
    double shown = scale;
    if (CNumberField::Parse(p.text, shown) == CNumberField::kNumber && std::isfinite(shown) && shown > 0.0) {
        scale = shown;
    }
    p.scale = scale;
    p.edit->setText(p.text);
    p.wnd->SetYScale(scale);
    // The axis may now lie off the plot: the bar reaches it, and back to every row of the plot.
    const int height = p.wnd->height();
    SetUpStepping(p.bar, std::min(0, origin), std::max(height, origin), origin);
    p.wnd->SetOriginY(origin);
    p.wnd->update();
}

QImage CGraphicView::RenderFigure(int plot) const {
    if (plot < 0 || plot >= GetPlotCount()) {
        return {};
    }
    const Plot& p = m_plots[static_cast<std::size_t>(plot)];
    CGraphFigure::Texts texts;
    texts.title = p.title;
    for (const Quantity& quantity : Quantities()) {
        if (quantity.plot == plot) {
            texts.yTitle = quantity.name;
            break;
        }
    }
    texts.xTitle = QStringLiteral("tiempo (%1)").arg(QString::fromUtf8(m_timeCombo->GetUnitNameText()));
    return CGraphFigure::Render(*p.wnd, texts, p.wnd->font());
}

std::string CGraphicView::FormatCsv(int plot) const {
    std::vector<const Series*> columns;
    for (const Series& series : m_series) {
        if (series.plot == plot) {
            columns.push_back(&series);
        }
    }
    std::stable_sort(columns.begin(), columns.end(),
                     [](const Series* a, const Series* b) { return a->slot < b->slot; });
    std::string text = "tiempo (s)";
    for (const Series* series : columns) {
        text += ',';
        AppendCell(text, series->title);
    }
    text += '\n';
    for (std::size_t i = 0; i < m_times.size(); ++i) {
        AppendExact(text, m_times[i]);
        for (const Series* series : columns) {
            text += ',';
            if (!std::isnan(series->values[i])) {
                AppendExact(text, series->values[i]);
            }
        }
        text += '\n';
    }
    return text;
}

int CGraphicView::ExportCsv(int plot, const QString& path) {
    int error = 0;
    if (plot < 0 || plot >= GetPlotCount() ||
        CAtomicFile::Write(path.toStdString(), FormatCsv(plot), &error) != 0) {
        SayCannotWrite(path, error);
        return -1;
    }
    return 0;
}

int CGraphicView::SaveImage(int plot, const QString& path) {
    QByteArray bytes;
    if (plot >= 0 && plot < GetPlotCount()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!RenderFigure(plot).save(&buffer, "PNG")) {
            bytes.clear();
        }
    }
    int error = 0;
    if (bytes.isEmpty() ||
        CAtomicFile::Write(path.toStdString(), std::string_view(bytes.constData(), bytes.size()), &error) !=
            0) {
        SayCannotWrite(path, error);
        return -1;
    }
    return 0;
}

void CGraphicView::FillPlotMenu(int plot, QMenu& menu) {
    connect(menu.addAction(QString::fromUtf8(kExportCsvText)), &QAction::triggered, this, [this, plot] {
        const QString path =
            ChoosePath(QStringLiteral("Exportar CSV"), QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"));
        if (!path.isEmpty()) {
            // A failure has been said to the user.
            static_cast<void>(ExportCsv(plot, path));
        }
    });
    connect(menu.addAction(QString::fromUtf8(kSaveImageText)), &QAction::triggered, this, [this, plot] {
        const QString path = ChoosePath(QStringLiteral("Guardar imagen"), QStringLiteral("PNG (*.png)"),
                                        QStringLiteral("png"));
        if (!path.isEmpty()) {
            // A failure has been said to the user.
            static_cast<void>(SaveImage(plot, path));
        }
    });
}

void CGraphicView::ShowPlotMenu(int plot, const QPoint& at) {
    QMenu menu(this);
    FillPlotMenu(plot, menu);
    menu.exec(GetPlot(plot)->mapToGlobal(at));
}

void CGraphicView::SetPathChooser(PathChooser chooser) {
    m_chooser = std::move(chooser);
}

QString CGraphicView::ChoosePath(const QString& title, const QString& filter, const QString& suffix) {
    if (m_chooser) {
        return m_chooser(title, filter, suffix);
    }
    QFileDialog dialog(this, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}
