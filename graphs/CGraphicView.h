#pragma once

#include "graphs/CReSizeFormView.h"

#include <QImage>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class CGraphWnd;
class CRuvo01Doc;
class CTimeCombo;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollBar;

// What the three graph panels share: the list of bodies to plot, the x scale with its time unit,
// one or two plots each with its vertical scroll bar and scale edit, the horizontal scroll bar
// of all plots, "Generar", and each plot's context menu that exports its series. A panel says
// which quantities a body gives, in which plot and slot each goes and how a scale follows the
// series; this class reads every record once for all of them. A series holds NaN where the body
// is not in a record: a gap, drawn as nothing and left out of the scale. The panel owns its
// series; its plots point into them. Reads the document's run history only while no run is in
// progress (the frame shows graph panels only then). User-interface thread only.
class CGraphicView : public CReSizeFormView {
    Q_OBJECT
public:
    // Controls every panel has.
    static constexpr int kBodyList = 1049;
    static constexpr int kHorizontalBar = 1047;
    static constexpr int kXScale = 1078;
    // "Ajustar" beside the scale of the first plot and of the second.
    static constexpr int kFitButton = 1090;
    static constexpr int kSecondFitButton = 1091;
    static constexpr const char* kFitText = "Ajustar";

    static constexpr const char* kTooManyMessage =
        "Solo se representan los primeros %1 objetos seleccionados.";
    static constexpr const char* kCannotWriteMessage = "No se puede grabar el fichero %1";
    static constexpr const char* kExportCsvText = "Exportar CSV...";
    static constexpr const char* kSaveImageText = "Guardar imagen...";

    // Asks where to save: a dialog title, a name filter and the default suffix; empty to cancel.
    using PathChooser =
        std::function<QString(const QString& title, const QString& filter, const QString& suffix)>;

    ~CGraphicView() override;

    int GetPlotCount() const { return static_cast<int>(m_plots.size()); }
    CGraphWnd* GetPlot(int plot) const;
    QScrollBar* GetVerticalBar(int plot) const;
    QLineEdit* GetScaleEdit(int plot) const;
    QPushButton* GetFitButton(int plot) const;
    double GetScale(int plot) const;
    QScrollBar* GetHorizontalBar() const { return m_horizontalBar; }
    QListWidget* GetBodyList() const { return m_list; }
    QPushButton* GetGenerateButton() const { return m_generate; }
    CTimeCombo* GetTimeCombo() const { return m_timeCombo; }
    double GetXScale() const { return m_xScale; }
    // The most bodies one "Generar" plots.
    int GetMaxBodies() const { return m_maxBodies; }

    // Selects (or deselects) the list entry of body id: 0, or -1 when the list has none.
    [[nodiscard]] int SelectBody(int id, bool on = true);

    // "Generar": the series of the selected bodies over every record of the run history.
    void OnGenerate();
    // A scale edit left: a finite number becomes the plot's scale; anything else is refused.
    void OnScaleEdited(int plot);
    // "Ajustar": the scale and the axis's row that spread the curves shown over the plot (the
    // axis may then be beyond it, within the vertical bar's reach). Nothing changes when there is
    // nothing to spread.
    void OnFit(int plot);

    // The state time of each record of the last "Generar" (s): record k holds the bodies one
    // step before its stamp.
    const std::vector<double>& GetTimes() const { return m_times; }
    // The plot's series as CSV: time (s), then one column per series in slot order, SI values
    // with 17 significant digits, empty cells for gaps.
    std::string FormatCsv(int plot) const;
    // The plot with its title, the values and units of its axes and its legend, as exported.
    QImage RenderFigure(int plot) const;
    // Writes FormatCsv, or a PNG of RenderFigure, to path, replacing it at once: 0, or -1
    // after saying "No se puede grabar el fichero %s" and, when known, why.
    [[nodiscard]] int ExportCsv(int plot, const QString& path);
    [[nodiscard]] int SaveImage(int plot, const QString& path);
    // The plot's context menu: "Exportar CSV..." and "Guardar imagen...", which ask for a path.
    void FillPlotMenu(int plot, QMenu& menu);
    // Replaces the file dialog (tests); an empty chooser restores it.
    void SetPathChooser(PathChooser chooser);

protected:
    // One quantity a body gives: the plot it is drawn in and its column title ("velocidad (m/s)").
    struct Quantity {
        int plot;
        QString name;
    };

    CGraphicView(CRuvo01Doc* doc, unsigned templateId, int widthUnits, int heightUnits, int maxBodies,
                 QWidget* parent);

    // A panel of two plots, one above the other, as it resizes: the upper plot, its group and its
    // bar take all the growth in height, the horizontal bar under it stretches and moves down, the
    // controls of its lower right corner move right and down, and the lower plot keeps its height
    // and moves down with the column left of it.
    struct TwoPlots {
        int upperGroup;
        int upperPlot;
        int upperBar;
        int lowerGroup;
        int lowerPlot;
        std::vector<int> corner;
        std::vector<int> lowerColumn;
    };
    void AddTwoPlotRules(const TwoPlots& panel);

    // Controls of the template, placed in dialog units and named by id (-1: no name).
    QGroupBox* AddGroup(int id, const QString& title, int x, int y, int w, int h);
    QLabel* AddLabel(int id, const QString& text, int x, int y, int w, int h);
    CGraphWnd* AddPlotArea(int id, int x, int y, int w, int h);
    QScrollBar* AddBar(int id, Qt::Orientation orientation, int x, int y, int w, int h);
    QLineEdit* AddEdit(int id, int x, int y, int w, int h);
    QPushButton* AddButton(int id, const QString& text, int x, int y, int w, int h);
    QListWidget* AddBodyList(int id, int x, int y, int w, int h);
    CTimeCombo* AddTimeCombo(int id, int x, int y, int w);
    QLineEdit* AddXScaleEdit(int x, int y, int w, int h, bool enabled);
    // A plot with its vertical bar, scale edit and "Ajustar", in the order of the panel's plot
    // numbers; title is the panel's title of that plot.
    void AddPlot(CGraphWnd* plot, QScrollBar* bar, QLineEdit* scaleEdit, const QString& scaleText,
                 QPushButton* fit, const QString& title);
    void SetHorizontalBar(QScrollBar* bar) { m_horizontalBar = bar; }
    void SetGenerateButton(QPushButton* button);
    // After the controls: the list of bodies, the x scale, the scroll ranges, the layout.
    void FinishSetUp();

    // Quantities of one body, the slot of body j's quantity q, the values of q from a recorded
    // body's values (CRunRecord layout) and mass (NaN when it has none), and how a plot's scale
    // follows a series of q (gaps are NaN).
    virtual std::vector<Quantity> Quantities() const = 0;
    virtual int SlotOf(int body, int quantity) const = 0;
    virtual void Evaluate(const double* values, double mass, double* out) const = 0;
    virtual void RaiseScale(int quantity, const std::vector<double>& series, double& scale) const = 0;
    // The message when there is no recording; null to plot empty series instead.
    virtual const char* EmptyHistoryMessage() const = 0;
    // Reads the panel's own controls before a "Generar".
    virtual void ReadControls() {}

    // Largest value and smallest value (both from 0), largest magnitude; gaps left out.
    static double Largest(const std::vector<double>& series);
    static double Smallest(const std::vector<double>& series);
    static double LargestMagnitude(const std::vector<double>& series);

    CRuvo01Doc* Document() const { return m_doc; }

private:
    struct Plot {
        CGraphWnd* wnd = nullptr;
        QScrollBar* bar = nullptr;
        QLineEdit* edit = nullptr;
        QPushButton* fit = nullptr;
        double scale = 1.0;
        QString text; // the scale as last accepted or generated
        QString title;
    };
    struct Series {
        int id = -1;
        int quantity = 0;
        int plot = 0;
        int slot = 0;
        int colour = 0;
        QString name; // the body's, for the legend
        QString title;
        std::vector<double> values;
    };
    void ReadHistory(int count, int bodies, int quantities);
    void OnPlotHeightChanged(int plot, int height);
    void ShowPlotMenu(int plot, const QPoint& at);
    QString ChoosePath(const QString& title, const QString& filter, const QString& suffix);
    static void SetUpStepping(QScrollBar* bar, int minimum, int maximum, int position);

    CRuvo01Doc* m_doc;
    int m_maxBodies;
    std::vector<Plot> m_plots;
    std::vector<Series> m_series;
    std::vector<double> m_times;
    QScrollBar* m_horizontalBar = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_generate = nullptr;
    CTimeCombo* m_timeCombo = nullptr;
    QLineEdit* m_xScaleEdit = nullptr;
    double m_xScale = 1.0;
    PathChooser m_chooser;
};
