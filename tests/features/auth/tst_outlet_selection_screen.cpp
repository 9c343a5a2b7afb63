/*
 * Drives the outlet selection screen with real mouse clicks and checks what it hands on, then
 * checks the card's two-line name breaking on its own. Most tests turn a JSON array into a list of
 * outlets, build the screen from it and read the cards back through their object names. A click
 * travels from a card to the screen's outletChosen signal, where a signal spy records the id and
 * name. The preferences store is opened and closed around each test, and the tap test reads it to
 * see that a click stores nothing.
 */
#include "config/preferences.h"
#include "features/auth/outlet_card.h"
#include "features/auth/outlet_selection_screen.h"
#include "support/scratch_store.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/screenshot_scope.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// List order is the JSON array's order, which the grid test relies on when it clicks a card by
// index. The loop binds the parsed temporary directly, so it lives until the loop ends.
QList<OrderedJson> outletsOf(const char *json)
{
    QList<OrderedJson> outlets;
    for (const OrderedJson &outlet : OrderedJson::parse(json))
        outlets.append(outlet);
    return outlets;
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so rows share
// no open store. Q_OBJECT in a .cpp needs the generated .moc included after the class, or the test
// slots have no meta-object code to link.
class TestOutletSelectionScreen : public QObject
{
    Q_OBJECT

    ScratchStore m_store;

private Q_SLOTS:
    void init() { m_store.open(QStringLiteral("o")); }
    void cleanup() { m_store.close(); }

    // What a tap hands on: the id as text, the name or "Outlet".
    void tapHandsTheChoiceOn_data()
    {
        QTest::addColumn<QByteArray>("outlets");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        // Tells whether the address label exists at all, not what it says.
        QTest::addColumn<bool>("addressShown");

        QTest::newRow("text id with address")
            << QByteArray(R"([{"id":"out-9","name":"Kopi Pusat","address":"Jl. Merdeka 1"}])") << "out-9"
            << "Kopi Pusat" << true;
        QTest::newRow("numeric id") << QByteArray(R"([{"id":42,"name":"Cabang"}])") << "42"
                                    << "Cabang" << false;
        // A null name falls back to "Outlet", and an empty address counts like a missing one: no
        // label is made.
        QTest::newRow("no name, empty address") << QByteArray(R"([{"id":5,"name":null,"address":""}])") << "5"
                                                << "Outlet" << false;
    }
    void tapHandsTheChoiceOn()
    {
        QFETCH(QByteArray, outlets);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(bool, addressShown);
        OutletSelectionScreen screen(outletsOf(outlets.constData()));
        screen.resize(900, 700);
        screen.show();
        QSignalSpy chosen(&screen, &OutletSelectionScreen::outletChosen);

        QCOMPARE(screen.cards().size(), 1);
        OutletCard *card = screen.cards().constFirst();
        // The full name is read from the tooltip, since the label's own text may be broken over
        // two lines or end in an ellipsis.
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("outletName"))->toolTip(), name);
        // findChild returns null when there is no such label, so the comparison turns presence
        // into a bool.
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("outletAddress")) != nullptr, addressShown);
        // One outlet is still a choice the owner makes.
        QCOMPARE(chosen.size(), 0);

        QTest::mouseClick(card, Qt::LeftButton);
        QCOMPARE(chosen.size(), 1);
        // The first index picks the emission, the second the signal's argument. Numeric id 42 must
        // arrive as the text "42".
        QCOMPARE(chosen.at(0).at(0).toString(), id);
        QCOMPARE(chosen.at(0).at(1).toString(), name);
        // Stored only once the switch may go ahead (the till may hold
        // another outlet's unsent sales).
        QCOMPARE(m_store.prefs()->getString(QStringLiteral("selectedOutletId")), std::nullopt);

        // A second tap on the same card must not announce the choice again, so the count stays at
        // 1.
        QTest::mouseClick(card, Qt::LeftButton);
        QCOMPARE(chosen.size(), 1);
    }

    void gridShowsEveryOutlet()
    {
        OutletSelectionScreen screen(outletsOf(R"([{"id":1,"name":"Kopi Pusat","address":"Jl. Merdeka No. 1, Bandung"},
                         {"id":2,"name":"Cabang Dago Atas yang Namanya Panjang Sekali","address":"Jl. Dago 200"},
                         {"id":3,"name":"Gudang"}])"));
        screen.resize(1024, 700);
        screen.show();
        QCOMPARE(screen.cards().size(), 3);
        QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("subtitle"))->text(),
            QStringLiteral("Anda memiliki akses ke 3 outlet.\nPilih outlet yang ingin dikelola sekarang."));
        QSignalSpy chosen(&screen, &OutletSelectionScreen::outletChosen);
        // Index 2 is the third outlet, "Gudang", whose numeric id 3 is announced as "3".
        QTest::mouseClick(screen.cards().at(2), Qt::LeftButton);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("3"));
        ScreenshotFolder(*this).save(screen, QStringLiteral("outlets.png"));
    }

    // Outlets of one chain differ at the end of their names: the card wraps
    // the name to a second line instead of cutting both to the same text.
    void longNamesStayTellable()
    {
        OutletSelectionScreen screen(outletsOf(R"([{"id":1,"name":"Warung Kopi Senja - Cabang Kota Lama"},
            {"id":2,"name":"Warung Kopi Senja - Cabang Pantai Indah"}])"));
        screen.resize(1366, 768);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Delivers layout and resize events still queued after the window is exposed, so the
        // widths and texts read below are the final ones.
        QCoreApplication::sendPostedEvents();
        QStringList shown;
        for (OutletCard *card : screen.cards()) {
            auto *name = card->findChild<QLabel *>(QStringLiteral("outletName"));
            QVERIFY(name->width() > 0);
            // Each line is measured by itself, because a label is as wide as its longest line and
            // not as the whole name.
            for (const QString &line : name->text().split(QLatin1Char('\n')))
                QVERIFY2(name->fontMetrics().horizontalAdvance(line) <= name->width(), qPrintable(line));
            QVERIFY(name->height() >= name->fontMetrics().lineSpacing() * name->text().count(QLatin1Char('\n')));
            shown << name->text();
        }
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown.at(0) != shown.at(1), qPrintable(shown.join(" | ")));
        // Being different is not enough: the part that tells this branch apart must survive the
        // shortening.
        QVERIFY(shown.at(1).contains(QStringLiteral("Pantai")));
    }

    void twoLineNameBreaksAtAWord()
    {
        const QFont font = QivTheme::textFont(16, QFont::DemiBold);
        const QString name = QStringLiteral("Warung Kopi Senja Cabang");
        QCOMPARE(OutletCard::twoLineName(QStringLiteral("Kopi Pusat"), font, 300), QStringLiteral("Kopi Pusat"));
        // With no width to fit into, the name comes back whole and unbroken.
        QCOMPARE(OutletCard::twoLineName(name, font, 0), name);
        // Room for "Warung Kopi" but not the whole name: the second line starts at a word.
        const int room = QFontMetrics(font).horizontalAdvance(QStringLiteral("Warung Kopi S"));
        const QString text = OutletCard::twoLineName(name, font, room);
        QCOMPARE(text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Warung Kopi"));
        // Section 1 without an end takes everything after the first break.
        QVERIFY(text.section(QLatin1Char('\n'), 1).startsWith(QStringLiteral("Senja")));
        // A name longer than two lines ends in an ellipsis.
        const QString longer = OutletCard::twoLineName(name + QStringLiteral(" Kota Lama Sekali"), font, room);
        // The rest, "Senja Cabang Kota Lama Sekali", does not fit one line of this width. It is
        // cut there and not wrapped to a third line.
        QCOMPARE(longer.count(QLatin1Char('\n')), 1);
        QVERIFY(longer.endsWith(QChar(0x2026)));
    }

    // QIV_UI_SCREENSHOTS=<folder>: the outlet choice on a till screen.
    void screenshots()
    {
        ScreenshotScope shots;
        if (!shots.enabled())
            QSKIP("QIV_UI_SCREENSHOTS not set");
        OutletSelectionScreen screen(outletsOf(R"([
            {"id":1,"name":"Warung Kopi Senja - Cabang Kota Lama","address":"Jl. Braga No. 12, Bandung"},
            {"id":2,"name":"Warung Kopi Senja - Cabang Pantai Indah","address":"Jl. Pantai Indah Utara 3, Jakarta Utara"},
            {"id":3,"name":"Kopi Pusat"}])"));
        screen.resize(ScreenshotScope::kWidth, ScreenshotScope::kHeight);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QCoreApplication::sendPostedEvents();
        QVERIFY(shots.save(&screen, "outlet_choice"));
    }
};

QIV_TEST_CLASS(TestOutletSelectionScreen)
#include "tst_outlet_selection_screen.moc"
