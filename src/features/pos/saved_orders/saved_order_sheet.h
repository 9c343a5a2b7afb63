#pragma once

#include <QWidget>

#include <optional>

class SavedOrderDetail;

// The nota of a held order in a sheet rising from the bottom of the window,
// for the narrow layout: full width, rounded top corners, opening at 85 %
// of the height; its handle drags it between 50 % and 95 %. A tap on the
// dimmed part closes it.
class SavedOrderSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kInitialHeight = 0.85;
    static constexpr double kMinHeight = 0.5;
    static constexpr double kMaxHeight = 0.95;

    // Takes the detail; `context` finds the window the sheet covers.
    SavedOrderSheet(QWidget *context, SavedOrderDetail *detail);

    SavedOrderDetail *detail() const { return m_detail; }
    QWidget *panel() const { return m_panel; }
    double heightFraction() const { return m_fraction; }
    void setHeightFraction(double fraction);
    void dismiss();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void place();

    double m_fraction = kInitialHeight;
    QWidget *m_panel = nullptr;
    QWidget *m_handle = nullptr;
    SavedOrderDetail *m_detail = nullptr;
    std::optional<int> m_dragStartY;
    double m_dragStartFraction = kInitialHeight;
    bool m_closing = false;
};
