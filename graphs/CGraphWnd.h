#pragma once

#include "graphs/CGraphLegend.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

// The plot of the graph panels: up to ten series of doubles, one pixel per sample in its series'
// colour, over black with grey axes and ticks every 20 pixels, and a readout of the value under
// the mouse, and a legend of the named series in its top-right corner. It neither owns nor copies
// the series: the owner keeps each array alive until the
// slot is cleared or set again. Samples that are NaN are gaps and draw nothing. None of the
// setters repaints: the owner calls update() after changing what the plot shows. The picture is
// kept until something it shows changes, so a mouse move repaints only the readout.
// User-interface thread only.
class CGraphWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 10;
    static constexpr int kOriginX = 5; // column of the vertical axis and of the first sample shown
    static constexpr int kTickStep = 20;
    static constexpr int kReadoutAt = 10;           // the readout's top-left corner, x and y
    static constexpr int kLegendMargin = 4;         // pixels between the legend and the plot's edges
    static constexpr int kFitMargin = 4;            // rows "Ajustar" leaves free at the top and bottom
    static constexpr int kFarthestAxis = 100000000; // rows beyond the plot FitRange puts the axis at most

    explicit CGraphWnd(QWidget* parent = nullptr);

    // Slot 0..9: count samples at data in colour (0x00BBGGRR), named in the legend (nothing
    // there when name is empty); 0, or -1 for another slot.
    [[nodiscard]] int SetSeries(int slot, const double* data, int count, int colour,
                                const QString& name = QString());
    void ClearSeries();
    int SetXScale(double scale);          // the time of one sample in the readout's unit; returns 0
    void SetYScale(double scale);         // value per pixel; 0 (or NaN) draws the axes only
    void SetHorizontalOffset(int offset); // index of the sample drawn in the origin column
    void SetOriginY(int row);             // row of the horizontal axis

    double GetXScale() const { return m_xScale; }
    double GetYScale() const { return m_yScale; }
    int GetHorizontalOffset() const { return m_offset; }
    int GetOriginY() const { return m_originY; }
    int GetCount(int slot) const;
    const double* GetData(int slot) const;
    int GetColour(int slot) const;
    QString GetName(int slot) const;

    // The legend's lines: every named series with samples, in slot order.
    std::vector<CGraphLegend::Entry> GetLegendEntries() const;
    // Where the legend is drawn on the plot; empty without entries.
    QRect GetLegendRect() const;

    // The scale and axis row that spread the samples now visible of every slot over the plot's
    // rows, kFitMargin rows free at each edge. The axis (value 0) may then lie beyond the plot;
    // a flat curve is spread from the axis. False when there is nothing to spread (no sample, or
    // every one 0) or no room.
    bool FitRange(double& scale, int& originY) const;

    // The row a value is drawn on, or INT_MIN when it draws nothing (a gap, or a scale of 0).
    int RowOf(double value) const;
    // The readout for a point of the plot, "x:<time>   y:<value>", and its formatting alone: x
    // whole prints without decimals, otherwise with three; y in exponent form with three.
    QString ReadoutAt(const QPoint& point) const;
    static QString FormatReadout(double x, double y);
    // The readout shown now; empty until the mouse moves over the plot, and after it leaves.
    QString GetReadout() const { return m_readout; }

    // The plot as painted, without the readout, at the widget's size.
    QImage Render() const;

signals:
    // After a size change, the plot's new client height: the owner's vertical range follows it.
    void heightChanged(int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Slot {
        const double* data = nullptr;
        int count = -1;
        int colour = 0;
        QString name;
    };
    void Invalidate() { m_pictureValid = false; }
    QRect ReadoutRect(const QString& text) const;

    Slot m_slots[kSlotCount];
    int m_originY = 0;
    int m_offset = 0;
    double m_xScale = 1.0;
    double m_yScale = 1.0;
    QString m_readout;
    mutable QImage m_picture;
    mutable bool m_pictureValid = false;
};
