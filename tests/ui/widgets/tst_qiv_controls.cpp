/*
 * Checks the app's own controls by what they paint: each is grabbed into an image, and
 * pixelsNear() counts the pixels close to an expected colour. The light theme is put on the whole
 * application before the first test, and the former style sheet and palette come back after the
 * last, since both would otherwise outlast this class. The tests mostly compare counts between two
 * states or two halves of a control, or ask for a minimum, so small differences in edge smoothing
 * do not matter. Mouse clicks between the grabs change the state.
 */
#include "support/test_registry.h"
#include "ui/widgets/qiv_check_box.h"
#include "ui/widgets/qiv_combo_box.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_switch.h"
#include "ui/widgets/qiv_theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

// Lets a Shape travel in a QVariant, which the test table's column and QFETCH need. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(QivIcons::Shape)

namespace {

// Pixels of `image` inside `area` within a small distance of `colour`.
int pixelsNear(const QImage &image, const QRect &area, const QColor &colour, int tolerance = 60)
{
    // The distance is the sum of the three channel differences and must stay below the tolerance:
    // (240, 240, 235) is 15 + 15 + 20 = 50 from white and counts at 60. Pixels at half opacity or
    // less are left out, otherwise the clear ground of an icon, stored as transparent black, would
    // count as black.
    int count = 0;
    // pixelColor() is not valid outside the image, so the area is clipped first; an area wholly
    // outside gives an empty rectangle and a count of 0.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 128
                && qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue())
                    < tolerance)
                ++count;
        }
    }
    return count;
}

} // namespace

// The theme's own controls: what a cashier must be able to see and hit.
class TestQivControls : public QObject
{
    Q_OBJECT

    QString m_styleSheet;
    QPalette m_palette;

private Q_SLOTS:
    void initTestCase()
    {
        // Both are read before the theme is applied; afterwards the former values would be gone.
        m_styleSheet = qApp->styleSheet();
        m_palette = QApplication::palette();
        QivTheme::apply(*qApp, QivTheme::lightTheme());
    }
    void cleanupTestCase()
    {
        qApp->setStyleSheet(m_styleSheet);
        QApplication::setPalette(m_palette);
    }

    void everyShapeDrawsSomething_data()
    {
        QTest::addColumn<QivIcons::Shape>("shape");
        // The list is written out by hand, so a new shape is tested only once it is added here.
        const QList<QivIcons::Shape> shapes = { QivIcons::Shape::Menu, QivIcons::Shape::ChevronDown,
            QivIcons::Shape::ArrowBack, QivIcons::Shape::Dashboard, QivIcons::Shape::PointOfSale,
            QivIcons::Shape::History, QivIcons::Shape::Receipt, QivIcons::Shape::BarChart, QivIcons::Shape::Wallet,
            QivIcons::Shape::Fingerprint, QivIcons::Shape::Settings, QivIcons::Shape::Person, QivIcons::Shape::Lock,
            QivIcons::Shape::Logout, QivIcons::Shape::Timer, QivIcons::Shape::Upload, QivIcons::Shape::Printer,
            QivIcons::Shape::PrinterOff };
        // The rows are named by the enum's number, so a failing row "3" is the shape with the
        // value 3.
        for (QivIcons::Shape shape : shapes)
            QTest::newRow(qPrintable(QString::number(int(shape)))) << shape;
    }
    void everyShapeDrawsSomething()
    {
        QFETCH(QivIcons::Shape, shape);
        const QImage image = QivIcons::pixmap(shape, Qt::black, 24).toImage();
        QCOMPARE(image.size(), QSize(24, 24));
        // More than 20 of the 576 pixels must be black, which an empty pixmap cannot reach.
        QVERIFY(pixelsNear(image, image.rect(), Qt::black) > 20);
    }

    // A 40-pixel button with only an icon: the text buttons' padding of
    // 20 pixels a side left an empty violet square.
    void iconOnlyButtonShowsItsGlyph()
    {
        QWidget host;
        QPushButton button(&host);
        // Set before the button is first shown: a style sheet rule that looks at a property is
        // matched when the widget is polished, and a later change would not show by itself.
        button.setProperty("qivRole", QStringLiteral("icon"));
        button.setIcon(QivIcons::icon(QivIcons::Shape::Menu, Qt::white, 22));
        button.setIconSize(QSize(22, 22));
        button.setFixedSize(40, 40);
        host.show();
        const QImage image = button.grab().toImage();
        // The middle 24 x 24 of the 40-pixel button, 8 in from each side. White there is the glyph
        // and violet the ground around it; asking for both rules out an empty square as well as a
        // blank white one.
        QVERIFY(pixelsNear(image, QRect(8, 8, 24, 24), Qt::white) > 20);
        QVERIFY(pixelsNear(image, QRect(8, 8, 24, 24), QivTheme::primary()) > 20);
    }

    // The tick box is drawn in the text's colour, visible on a violet panel.
    void checkBoxIsDrawnAndTicks()
    {
        QWidget panel;
        panel.setStyleSheet(QStringLiteral("background: #5B21B6;"));
        auto *layout = new QVBoxLayout(&panel);
        auto *box = new QivCheckBox(QStringLiteral("Ingat saya"), &panel);
        box->setStyleSheet(QStringLiteral("QCheckBox { color: white; background: transparent; }"));
        layout->addWidget(box);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Only the left 24 pixels are looked at, since the label is white too and would be counted
        // with the box.
        const QRect indicator(0, 0, 24, box->height());
        const QImage unticked = box->grab().toImage();
        QVERIFY2(pixelsNear(unticked, indicator, Qt::white) > 30, "the empty box is not drawn");
        // The control must be wide enough for its words plus those 24 pixels, or the label would
        // be cut.
        QVERIFY(box->width() >= box->fontMetrics().horizontalAdvance(box->text()) + 24);

        // The words toggle as well as the box.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
        QVERIFY(box->isChecked());
        const QImage ticked = box->grab().toImage();
        // Ticking must add more than 60 white pixels to the same strip, and the tick itself shows
        // in the violet that was not asked for before.
        QVERIFY(pixelsNear(ticked, indicator, Qt::white) > pixelsNear(unticked, indicator, Qt::white) + 60);
        QVERIFY(pixelsNear(ticked, indicator, QivTheme::primary()) > 5);
        // x = 8 lies on the box itself, where the first click landed on the words.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(!box->isChecked());
    }

    // The switch under the app's style sheet: a purple track with the knob
    // right when on, a grey one with the knob left when off; a tap anywhere
    // on it toggles, a disabled one stays as it is.
    void switchShowsItsStateAndToggles()
    {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *toggle = new QivSwitch(&host);
        layout->addWidget(toggle);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QSize size = toggle->size();
        QVERIFY(size.width() >= 40 && size.height() >= 22);
        const QRect left(0, 0, size.width() / 2, size.height());
        // The right half takes what the division leaves over, so an odd width is covered in full:
        // 51 splits into 25 and 26.
        const QRect right(size.width() / 2, 0, size.width() - size.width() / 2, size.height());

        const QImage off = toggle->grab().toImage();
        QVERIFY(pixelsNear(off, off.rect(), QivTheme::borderStrong(), 20) > 60);
        QCOMPARE(pixelsNear(off, off.rect(), QivTheme::primary(), 20), 0);
        // The knob is the white part, so the half with clearly more white, by over 40 pixels, is
        // the side it stands on.
        QVERIFY(pixelsNear(off, left, Qt::white, 20) > pixelsNear(off, right, Qt::white, 20) + 40);

        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(2, size.height() / 2));
        QVERIFY(toggle->isChecked());
        const QImage on = toggle->grab().toImage();
        QVERIFY(pixelsNear(on, on.rect(), QivTheme::primary(), 20) > 60);
        QVERIFY(pixelsNear(on, right, Qt::white, 20) > pixelsNear(on, left, Qt::white, 20) + 40);

        toggle->setEnabled(false);
        // Without a position the click goes to the middle of the widget. The switch was on and
        // must stay on, yet lose every pixel of the primary colour, so that it does not look
        // usable.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(toggle->isChecked());
        QCOMPARE(pixelsNear(toggle->grab().toImage(), on.rect(), QivTheme::primary(), 20), 0);
    }

    // Rows a finger can hit, and the app's chevron instead of a bevelled arrow button.
    void comboBoxRowsAndArrow()
    {
        QWidget host;
        host.resize(360, 120);
        auto *layout = new QVBoxLayout(&host);
        auto *combo = new QivComboBox(&host);
        combo->setMinimumHeight(48);
        combo->addItems({ QStringLiteral("Ani"), QStringLiteral("Budi") });
        // Added singly, unlike the first two, so both ways of filling the box are measured for row
        // height.
        combo->addItem(QStringLiteral("Citra"));
        layout->addWidget(combo);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Row heights come from the list view's size hints, so the popup need not be opened.
        QAbstractItemView *view = combo->view();
        for (int row = 0; row < combo->count(); ++row)
            QVERIFY2(view->sizeHintForRow(row) >= 44, qPrintable(QString::number(view->sizeHintForRow(row))));

        const QImage image = combo->grab().toImage();
        // The last 36 pixels on the right, which keeps the text of the current entry out of the
        // count.
        const QRect arrowArea(combo->width() - 36, 0, 36, combo->height());
        QVERIFY2(pixelsNear(image, arrowArea, QivTheme::textSecondary(), 40) > 5, "no chevron");
        // Nothing dark (a bevel, a separator) beside the chevron.
        QCOMPARE(pixelsNear(image, arrowArea, QColor(0x40, 0x40, 0x40), 120), 0);
    }
};

QIV_TEST_CLASS(TestQivControls)
#include "tst_qiv_controls.moc"
