/*
 * Checks the application theme: fonts and colours per text style, the replacement of @names in
 * style sheets, widget roles, shadows, and the palettes and sheet of the light and dark themes.
 * lightTheme() and darkTheme() only return data; apply() is what changes the running application.
 * Several tests call it, so initTestCase() saves the application's look before the first test and
 * cleanupTestCase() restores it after the last. Tests that need an applied theme apply it
 * themselves and do not rely on an earlier one. The last test writes pictures of the dialogs and
 * is skipped unless a folder is given.
 */
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "support/thread_warnings.h"
#include "ui/widgets/modal_driver.h"
#include "ui/widgets/numeric_keypad_dialog.h"
#include "ui/widgets/pin_numpad_dialog.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_modal_barrier.h"
#include "ui/widgets/qiv_theme.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

// Makes the enum known to the meta-type system, which addColumn and QFETCH use to store and check
// the column type.
Q_DECLARE_METATYPE(QivTheme::TextStyle)

class TestQivTheme : public QObject
{
    Q_OBJECT

private:
    // The look found before the first test, written only by initTestCase() and read only by
    // cleanupTestCase().
    QPalette m_palette;
    QFont m_font;
    QString m_styleSheet;
    // The style is remembered by name, not by pointer, because the application deletes its old
    // style when another one is set.
    QString m_styleName;

private Q_SLOTS:
    // The theme changes application-wide state; other test classes in this
    // process must not inherit it.
    void initTestCase()
    {
        m_palette = QApplication::palette();
        m_font = QApplication::font();
        m_styleSheet = qApp->styleSheet();
        m_styleName = QApplication::style()->name();
    }

    void cleanupTestCase()
    {
        qApp->setStyleSheet(m_styleSheet);
        // The application takes ownership of the new style. Palette and font follow it because a
        // style may bring its own palette when it is installed, which would overwrite a palette
        // restored earlier.
        QApplication::setStyle(QStyleFactory::create(m_styleName));
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }

    void typeScale_data()
    {
        QTest::addColumn<QivTheme::TextStyle>("style");
        QTest::addColumn<QString>("family");
        QTest::addColumn<qreal>("points");
        QTest::addColumn<int>("weight");
        QTest::addColumn<QRgb>("colour");
        using S = QivTheme::TextStyle;
        QTest::newRow("display large") << S::DisplayLarge << QivTheme::displayFamily() << 28.0 << int(QFont::Bold)
                                       << QRgb(0xFF1A1A2E);
        QTest::newRow("title large") << S::TitleLarge << QivTheme::displayFamily() << 18.0 << int(QFont::DemiBold)
                                     << QRgb(0xFF1A1A2E);
        QTest::newRow("title small") << S::TitleSmall << "Inter" << 14.0 << int(QFont::Medium) << QRgb(0xFF6B7280);
        QTest::newRow("body medium") << S::BodyMedium << "Inter" << 14.0 << int(QFont::Normal) << QRgb(0xFF1A1A2E);
        QTest::newRow("label small") << S::LabelSmall << "Inter" << 10.0 << int(QFont::Medium) << QRgb(0xFF9CA3AF);
    }

    void typeScale()
    {
        QFETCH(QivTheme::TextStyle, style);
        QFETCH(QString, family);
        QFETCH(qreal, points);
        QFETCH(int, weight);
        QFETCH(QRgb, colour);
        const QFont f = QivTheme::font(style);
        // value(0) gives an empty string for an empty list, so a font without families fails the
        // comparison instead of stopping the run.
        QCOMPARE(f.families().value(0), family);
        QCOMPARE(f.pointSizeF(), points);
        QCOMPARE(int(f.weight()), weight);
        QCOMPARE(QivTheme::textColor(style).rgba(), colour);
        // The second argument scales the point size: 28 at 1.5 gives 42, and 10 gives 15. These
        // products are exact in floating point.
        QCOMPARE(QivTheme::font(style, 1.5).pointSizeF(), points * 1.5);
    }

    // The sized helpers put the size into the sheet and the role's colour beside it.
    void sizedStyles_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("expected");
        // The whole string is compared, so the order of the declarations and the spacing count
        // too. Only the size follows the argument; weight and colour stay the same at 16 and at 9.
        QTest::newRow("title 16") << QivTheme::titleStyle(16) << "font-size: 16px; font-weight: 700; color: #1A1A2E;";
        QTest::newRow("title 9") << QivTheme::titleStyle(9) << "font-size: 9px; font-weight: 700; color: #1A1A2E;";
        QTest::newRow("caption 12") << QivTheme::captionStyle(12) << "color: #6B7280; font-size: 12px;";
    }

    void sizedStyles()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, expected);
        QCOMPARE(sheet, expected);
    }

    void namedValues_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("expected");
        QTest::newRow("colour") << "border: 1px solid @border;"
                                << "border: 1px solid #E5E7EB;";
        QTest::newRow("radius and size") << "border-radius: @radiusCard; font-size: @fontSm;"
                                         << "border-radius: 12px; font-size: 12px;";
        // Only a name after @ is replaced. The # of an id selector stays, although the inserted
        // colour starts with # as well.
        QTest::newRow("id selector untouched") << "#card { color: @primary; }"
                                               << "#card { color: #6D28D9; }";
        // A number after the slash becomes the alpha and turns the hex colour into rgba:
        // @primaryPressed is #5B21B6, so its parts are 91, 33 and 182. Whole numbers such as 40
        // are passed on as written, and so is the fraction in the next row.
        QTest::newRow("colour seen through") << "background: @onPrimary/40; color: @primaryPressed/140;"
                                             << "background: rgba(255, 255, 255, 40); color: rgba(91, 33, 182, 140);";
        QTest::newRow("alpha as a fraction") << "background: @onPrimary/0.5;"
                                             << "background: rgba(255, 255, 255, 0.5);";
        // No number follows the slash, so it is ordinary text: the name becomes 12px and the rest
        // stays as it was.
        QTest::newRow("a slash that is no alpha") << "border: @radiusCard/ x;"
                                                  << "border: 12px/ x;";
    }

    void namedValues()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, expected);
        QCOMPARE(QivTheme::css(sheet), expected);
    }

    // A misspelt name must not pass as a silently broken declaration: the
    // theme reports it, and that report fails whichever test meets it.
    void unknownNameFails()
    {
        LogCapture log;
        QivTheme::css(QStringLiteral(
            "color: @textSecundary; border-radius: @radiusCard; font-size: @fontHuge; margin: @radiusCard/40;"));
        // The sheet uses four names and three are reported: the two misspelt ones and
        // @radiusCard/40, which asks for an alpha on a length. The plain @radiusCard is valid and
        // adds nothing to the count.
        QCOMPARE(log.count(QStringLiteral("[Theme] Unknown style name")), 3);
        QVERIFY(log.contains(QStringLiteral("@textSecundary")));
        QVERIFY(log.contains(QStringLiteral("@fontHuge")));
        // Feeds the captured line to the check that singles out theme faults, so the wording of
        // the report and that check have to change together.
        QVERIFY(ThreadWarnings::isThemeFault(QtCriticalMsg, log.lines().constFirst()));
    }

    // Every role a screen can give has its rule in the application sheet,
    // and a text role takes its colour and its size step from there.
    void rolesAreStyled()
    {
        const QString sheet = QivTheme::lightTheme().styleSheet;
        // An @ left in the finished sheet would mean that a name was never replaced.
        QVERIFY(!sheet.contains(u'@'));
        QLabel probe;
        // Walks the enum by number, which needs its values to run without gaps from 0 to
        // BottomNav. A role added after BottomNav is reached only if this bound moves with it.
        for (int r = 0; r <= int(QivTheme::Role::BottomNav); ++r) {
            QivTheme::setRole(&probe, QivTheme::Role(r));
            // setRole() leaves the role's name in the qivRole property, and the sheet's attribute
            // selectors match on that text. Reading it back here avoids a second list of names.
            const QString name = probe.property("qivRole").toString();
            QVERIFY2(sheet.contains(QStringLiteral("[qivRole=\"%1\"]").arg(name)), qPrintable(name));
        }

        QivTheme::apply(*qApp, QivTheme::lightTheme());
        QWidget window;
        auto *caption = new QLabel(QStringLiteral("Total"), &window);
        QivTheme::setRole(caption, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
        // The sheet's font and palette reach a widget when it is polished, at the latest when it
        // is shown, so the label is read only after the window is exposed.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(caption->font().pixelSize(), 12);
        QCOMPARE(caption->palette().color(QPalette::WindowText).rgb(), QivTheme::textSecondary().rgb());
        // A role given after the widget was shown takes effect at once.
        QivTheme::setRole(caption, QivTheme::Role::Error, QivTheme::FontSize::Xl);
        QCOMPARE(caption->font().pixelSize(), 16);
        QCOMPARE(caption->palette().color(QPalette::WindowText).rgb(), QivTheme::error().rgb());
    }

    void installedFontsResolve()
    {
        if (!QivTheme::fontsAvailable())
            QSKIP("Inter is not installed on this machine");
        // QFont returns the family that was asked for, while QFontInfo returns the one the system
        // really matched, so only the latter reveals a silent substitute.
        QCOMPARE(QFontInfo(QivTheme::font(QivTheme::TextStyle::BodyMedium)).family(), QStringLiteral("Inter"));
        // Only the start is compared, so a display family whose name goes on after Inter passes as
        // well as Inter itself.
        QVERIFY(QFontInfo(QivTheme::font(QivTheme::TextStyle::DisplayLarge)).family().startsWith("Inter"));
    }

    void shadows()
    {
        QCOMPARE(QivTheme::shadowSm().size(), 1);
        // Alpha does not come back as exactly 0.04, because QColor stores it as a 16-bit integer;
        // the margin covers that rounding. It is still narrow enough that 0.10 rounded to 8 bits,
        // 26/255 or about 0.102, would fail below.
        QVERIFY(qAbs(QivTheme::shadowSm().first().color.alphaF() - 0.04) < 0.001);
        QCOMPARE(QivTheme::shadowSm().first().offset, QPointF(0, 2));
        QCOMPARE(QivTheme::shadowSm().first().blurRadius, 6.0);
        QVERIFY(qAbs(QivTheme::shadowLg().first().color.alphaF() - 0.10) < 0.001);
        QCOMPARE(QivTheme::shadowLg().first().offset, QPointF(0, 8));
        QCOMPARE(QivTheme::shadowLg().first().blurRadius, 24.0);
        // Created once, on first use.
        QCOMPARE(&QivTheme::shadowLg(), &QivTheme::shadowLg());

        QWidget card;
        // The widget owns the effect set on it, so nothing has to be freed here. The cast below
        // gives null if there is no effect or one of another kind.
        QivTheme::applyShadow(&card, QivTheme::shadowSm());
        auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(card.graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(effect->blurRadius(), 6.0);
    }

    void appliedToTheApplication()
    {
        // Both themes are checked as plain data first; the application itself changes only at
        // apply() further down.
        const QivTheme::Data light = QivTheme::lightTheme();
        QVERIFY(!light.dark);
        QCOMPARE(light.palette.color(QPalette::Highlight).rgba(), QRgb(0xFF6D28D9));
        QCOMPARE(light.palette.color(QPalette::Window).rgba(), QRgb(0xFFFAFBFC));
        QCOMPARE(light.palette.color(QPalette::PlaceholderText).rgba(), QRgb(0xFF9CA3AF));
        const QivTheme::Data dark = QivTheme::darkTheme();
        QVERIFY(dark.dark);
        QCOMPARE(dark.palette.color(QPalette::Window).rgba(), QRgb(0xFF0A1628));
        QCOMPARE(dark.palette.color(QPalette::Highlight).rgba(), QRgb(0xFF9333EA));

        QivTheme::apply(*qApp, light);
        QCOMPARE(QApplication::palette().color(QPalette::Highlight).rgba(), QRgb(0xFF6D28D9));
        QCOMPARE(qApp->styleSheet(), light.styleSheet);

        // A plain button takes the filled primary look from the style sheet.
        QPushButton button("Simpan");
        button.resize(160, 44);
        const QImage image = button.grab().toImage();
        // Samples the middle column four pixels below the top edge: far enough from the sides to
        // miss rounded corners, and above the label, which is centred in the 44 pixel height.
        QCOMPARE(QColor(image.pixel(image.width() / 2, 4)).rgb(), QColor::fromRgb(0xFF6D28D9).rgb());
    }

    // Set QIV_UI_SCREENSHOTS to a folder to look at the shared widgets by eye.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("QIV_UI_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("QIV_UI_SCREENSHOTS not set");
        QivTheme::apply(*qApp, QivTheme::lightTheme());
        QWidget window;
        window.resize(900, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Called from inside an open dialog. A failed QVERIFY returns from this lambda only, so
        // the caller still goes on to reject() and the dialog closes even when the picture cannot
        // be saved, for instance because the folder does not exist.
        auto grabLater = [folder](QWidget *layer, const QString &name) {
            QTest::qWait(400); // let the entrance finish
            QVERIFY(layer->grab().save(QDir(folder).filePath(name)));
        };
        // The callback is set up before the dialog opens, since it is what closes the dialog. The
        // flag checked after the call shows that the callback really ran, so a dialog that never
        // appeared is a failure.
        auto ran = ModalDriver::onNext<QivModalBarrier>([&](QivModalBarrier *layer) {
            grabLater(layer, "qiv_dialog.png");
            layer->reject();
        });
        QivDialog::show(&window, "Keluar Aplikasi?",
            "Data transaksi yang belum terkirim akan ditunda hingga aplikasi dibuka kembali.\n\n"
            "Yakin ingin keluar?",
            QivDialogType::warning, "Keluar", QStringLiteral("Batal"));
        QVERIFY(*ran);
        ran = ModalDriver::onNext<NumericKeypadDialog>([&](NumericKeypadDialog *layer) {
            // Types 15000 key by key, so the picture shows an amount that was entered and not an
            // empty keypad.
            for (const char *k : { "key_1", "key_5", "key_0", "key_0", "key_0" })
                QTest::mouseClick(layer->findChild<QPushButton *>(k), Qt::LeftButton);
            grabLater(layer, "qiv_keypad.png");
            layer->reject();
        });
        showNumericKeypadDialog(&window, "Nominal Dibayar Sekarang", { .subtitle = QStringLiteral("Sisa Rp 25.000") });
        QVERIFY(*ran);
        ran = ModalDriver::onNext<PinNumpadDialog>([&](PinNumpadDialog *layer) {
            // One digit is enough to show the PIN display partly filled.
            QTest::mouseClick(layer->findChild<QPushButton *>("key_4"), Qt::LeftButton);
            grabLater(layer, "qiv_pin.png");
            layer->reject();
        });
        showPinNumpadDialog(&window, "Masukkan PIN", "Budi Santoso", "PIN salah");
        QVERIFY(*ran);
    }
};

QIV_TEST_CLASS(TestQivTheme)
#include "tst_qiv_theme.moc"
