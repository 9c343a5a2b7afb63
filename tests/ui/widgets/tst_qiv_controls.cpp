#include "support/test_registry.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QTest>

Q_DECLARE_METATYPE(QivIcons::Shape)

namespace {

// Pixels of `image` inside `area` within a small distance of `colour`.
int pixelsNear(const QImage &image, const QRect &area, const QColor &colour, int tolerance = 60)
{
    int count = 0;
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
        const QList<QivIcons::Shape> shapes = { QivIcons::Shape::Menu, QivIcons::Shape::ChevronDown,
            QivIcons::Shape::ArrowBack, QivIcons::Shape::Dashboard, QivIcons::Shape::PointOfSale,
            QivIcons::Shape::History, QivIcons::Shape::Receipt, QivIcons::Shape::BarChart, QivIcons::Shape::Wallet,
            QivIcons::Shape::Fingerprint, QivIcons::Shape::Settings, QivIcons::Shape::Person, QivIcons::Shape::Lock,
            QivIcons::Shape::Logout, QivIcons::Shape::Timer, QivIcons::Shape::Upload, QivIcons::Shape::Printer,
            QivIcons::Shape::PrinterOff };
        for (QivIcons::Shape shape : shapes)
            QTest::newRow(qPrintable(QString::number(int(shape)))) << shape;
    }
    void everyShapeDrawsSomething()
    {
        QFETCH(QivIcons::Shape, shape);
        const QImage image = QivIcons::pixmap(shape, Qt::black, 24).toImage();
        QCOMPARE(image.size(), QSize(24, 24));
        QVERIFY(pixelsNear(image, image.rect(), Qt::black) > 20);
    }

    // A 40-pixel button with only an icon: the text buttons' padding of
    // 20 pixels a side left an empty violet square.
    void iconOnlyButtonShowsItsGlyph()
    {
        QWidget host;
        QPushButton button(&host);
        button.setProperty("qivRole", QStringLiteral("icon"));
        button.setIcon(QivIcons::icon(QivIcons::Shape::Menu, Qt::white, 22));
        button.setIconSize(QSize(22, 22));
        button.setFixedSize(40, 40);
        host.show();
        const QImage image = button.grab().toImage();
        QVERIFY(pixelsNear(image, QRect(8, 8, 24, 24), Qt::white) > 20);
        QVERIFY(pixelsNear(image, QRect(8, 8, 24, 24), QivTheme::primary()) > 20);
    }
};

QIV_TEST_CLASS(TestQivControls)
#include "tst_qiv_controls.moc"
