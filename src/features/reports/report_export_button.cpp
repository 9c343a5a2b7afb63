/*
 * Offers the current report for export through a button that opens a menu with two formats. The
 * owner hands over title, columns and rows with setReport(), which also decides whether the button
 * can be pressed. Either menu row leads to exportAs(), which passes the stored report to
 * ReportExport and does not wait for it. The icons are drawn in code.
 */
#include "features/reports/report_export_button.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_menu.h"
#include "ui/widgets/qiv_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Three linked dots: the usual sign for sending something elsewhere.
QPixmap exportShareIcon(const QColor &colour, int size, qreal ratio)
{
    // Points such as (18, 19) lie beyond the 16 px asked for below, so the drawing relies on the
    // canvas to scale its coordinates to the size.
    return QivIcons::strokeCanvas(size, ratio, colour, [](QPainter &painter) {
        painter.drawEllipse(QPointF(18, 5), 2.5, 2.5);
        painter.drawEllipse(QPointF(6, 12), 2.5, 2.5);
        painter.drawEllipse(QPointF(18, 19), 2.5, 2.5);
        // The lines run from rim to rim and not between centres: (8.2, 10.8) is about 2.5 from the
        // centre (6, 12), which is the dot's radius. Moving a dot means moving its line ends too.
        painter.drawLine(QPointF(8.2, 10.8), QPointF(15.8, 6.2));
        painter.drawLine(QPointF(8.2, 13.2), QPointF(15.8, 17.8));
    });
}

// A page with a folded corner and lines of text.
QPixmap exportDocumentIcon(const QColor &colour, int size, qreal ratio)
{
    return QivIcons::strokeCanvas(size, ratio, colour, [](QPainter &painter) {
        QPainterPath page;
        page.moveTo(14, 3);
        page.lineTo(6, 3);
        page.lineTo(6, 21);
        page.lineTo(18, 21);
        page.lineTo(18, 7);
        // Closing the path from (18, 7) back to (14, 3) draws the slanted edge of the corner.
        page.closeSubpath();
        painter.drawPath(page);
        // The flap of the fold, which shares both its ends with that slanted edge.
        painter.drawPolyline(QPolygonF({ QPointF(14, 3), QPointF(14, 7), QPointF(18, 7) }));
        painter.drawLine(QPointF(9, 12), QPointF(15, 12));
        painter.drawLine(QPointF(9, 16), QPointF(15, 16));
    });
}

// A table of three by three cells.
QPixmap exportGridIcon(const QColor &colour, int size, qreal ratio)
{
    return QivIcons::strokeCanvas(size, ratio, colour, [](QPainter &painter) {
        painter.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        // Lines at 9.5 and 14.5 split the span from 4 to 20 into 5.5, 5 and 5.5.
        painter.drawLine(QPointF(4, 9.5), QPointF(20, 9.5));
        painter.drawLine(QPointF(4, 14.5), QPointF(20, 14.5));
        painter.drawLine(QPointF(9.5, 4), QPointF(9.5, 20));
        painter.drawLine(QPointF(14.5, 4), QPointF(14.5, 20));
    });
}

} // namespace

// Empty collaborators leave the save dialog to the export's default.
ReportExportButton::ReportExportButton(QWidget *parent) : ReportExportButton(Collaborators {}, parent)
{ }

ReportExportButton::ReportExportButton(Collaborators collaborators, QWidget *parent)
    : QToolButton(parent), m_collaborators(std::move(collaborators))
{
    setObjectName(QStringLiteral("reportExportButton"));
    setText(QStringLiteral("Export"));
    setToolTip(QStringLiteral("Export laporan"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A press opens the menu at once; the button has no action of its own.
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    setIcon(QivIcons::iconAtBothDensities([](qreal ratio) { return exportShareIcon(Qt::white, 16, ratio); }));
    // The disabled colours are the first ones seen, as the button starts out inactive. The last
    // rule hides the arrow Qt adds to a button with a menu.
    setStyleSheet(
        QivTheme::css(QStringLiteral("QToolButton { background: @primary; color: white; border: none; border-radius: "
                                     "@radiusChip; padding: 6px 12px; "
                                     "font-weight: 600; } QToolButton:pressed { background: @primaryPressed; } "
                                     "QToolButton:disabled { background: @border; color: @textSecondary; } "
                                     "QToolButton::menu-indicator { image: none; width: 0; }")));

    auto *menu = new QivMenu(this);
    menu->setObjectName(QStringLiteral("reportExportMenu"));
    QAction *pdf
        = menu->addRow(exportDocumentIcon(QivTheme::danger(), 20, devicePixelRatioF()), QStringLiteral("Export PDF"));
    QAction *csv = menu->addRow(
        exportGridIcon(QivTheme::success(), 20, devicePixelRatioF()), QStringLiteral("Export Excel (.csv)"));
    pdf->setObjectName(QStringLiteral("reportExportPdf"));
    csv->setObjectName(QStringLiteral("reportExportCsv"));
    connect(pdf, &QAction::triggered, this, [this] { exportAs(true); });
    connect(csv, &QAction::triggered, this, [this] { exportAs(false); });
    setMenu(menu);
    // There is nothing to export until setReport() brings rows.
    setEnabled(false);
}

// Replaces the whole report at once, so title, columns and rows stay matched. An empty row list
// disables the button again.
void ReportExportButton::setReport(const QString &title, const QList<ReportColumn> &columns, const QVariantList &rows)
{
    m_title = title;
    m_columns = columns;
    m_rows = rows;
    setEnabled(!rows.isEmpty());
}

// The export receives its own copies of columns, rows and title, so a later setReport() does not
// alter a file already being made.
void ReportExportButton::exportAs(bool pdf)
{
    // Runs on by itself: the export reports its own outcome.
    ReportExport::exportReportFile(this, pdf, m_columns, m_rows, m_title, m_collaborators.saveDialog);
}
