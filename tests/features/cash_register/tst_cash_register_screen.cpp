#include "features/cash_register/cash_entry_dialog.h"
#include "features/cash_register/cash_register_screen.h"
#include "orders/refund_processing.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "services/shifts/cash_drawer.h"
#include "store/database/local_database.h"
#include "store/sales/refund_store.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "support/cloud_fixture.h"
#include "support/query_rows.h"
#include "support/refused_write.h"
#include "support/screen_probe.h"
#include "support/screenshot_folder.h"
#include "support/shift_closing_rig.h"
#include "support/shift_fixture.h"
#include "support/test_registry.h"
#include "ui/widgets/app_look_scope.h"
#include "ui/widgets/qiv_snack_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>

namespace {

QString drawerText(QWidget *root, const QString &name)
{
    auto *label = ScreenProbe::find<QLabel>(root, name);
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

namespace cash_register_screen_test {

// QCoro::waitFor needs a default-constructible result; Result<T> is none.
template <typename T> T await(QCoro::Task<T> task)
{
    // The optional lets the result be built late, inside the coroutine, so T needs no default
    // constructor. The lambda and its reference to out stay valid because waitFor returns after
    // the coroutine has ended, still within the same full expression.
    std::optional<T> out;
    QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); }());
    return std::move(*out);
}

} // namespace cash_register_screen_test

// Qt Test runs the private slots as tests, with cleanup() after each, and repeats a test that has
// a _data twin once per row, so a row opens its own shift. The members stand from the bottom layer
// up, which makes C++ destroy them window first, as cleanup() does.
class TestCashRegisterScreen : public QObject
{
    Q_OBJECT

    ShiftClosingRig m_rig;
    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<CashDrawer> m_drawer;
    std::unique_ptr<QWidget> m_window;
    QStringList m_messages;
    int m_pushes = 0;

    // The short way, for tests that change no settings before the page exists. Where the outlet's
    // settings must be in place when the page is built, call prepare(), change them, then call
    // showPage().
    CashRegisterScreen *openPage(const QString &user = QStringLiteral("budi"))
    {
        prepare(user);
        return showPage();
    }

    // The order follows the pointers: the rig must be open before the session and the cloud are
    // laid over it, and the cloud must exist before the drawer takes its api(). The messages and
    // the push count start afresh at the end, so nothing from the setup is counted.
    void prepare(const QString &user = QStringLiteral("budi"))
    {
        m_rig.open(user);
        m_cloud = std::make_unique<CloudFixture>(CloudFixture::over(&m_rig.preferences(), &m_rig.database()));
        m_cloud->signIn(QStringLiteral("token-drawer"));
        CashDrawer::Collaborators drawerWith;
        drawerWith.session = ShiftSession::over(m_rig.auth());
        drawerWith.sales = &m_rig.sales();
        drawerWith.cashEntries = &m_rig.cashEntries();
        drawerWith.deviceId = []() -> QCoro::Task<QString> { co_return ShiftFixture::kDevice; };
        // The pointer is taken now and not looked up at each post, so replacing m_cloud alone
        // would leave this drawer with a dangling one. Build both again through prepare().
        drawerWith.postEntry
            = [api = &m_cloud->api()](OrderedJson body) { return api->postCashEntry(std::move(body)); };
        drawerWith.requestPush = [this] { ++m_pushes; };
        m_drawer = std::make_unique<CashDrawer>(std::move(drawerWith));
        m_messages.clear();
        m_pushes = 0;
    }

    // The width is a parameter because the cashier's view is tried at 480. The page is a child of
    // the new window, which owns it, so the returned pointer is good until m_window is reset or
    // replaced.
    CashRegisterScreen *showPage(int width = 1280)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, 800);
        CashRegisterScreen::Collaborators with;
        with.auth = &m_rig.auth();
        with.outlet = &m_rig.outlet();
        with.drawer = m_drawer.get();
        with.showSuccess = [this](QWidget *, const QString &title, const QString &message) {
            m_messages << title + QStringLiteral(": ") + message;
        };
        auto *page = new CashRegisterScreen(with, m_window.get());
        page->setGeometry(0, 0, width, 800);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qWarning("window not exposed");
        return page;
    }

    // Picks out the entries made during a test by the hyphen in their id. The sample shift's own
    // rows do not match, which is why this list can be empty while four tiles show. Columns are
    // joined with "|" in the order selected, the amount as a real number: "out|20000.0|Beli
    // gas|synced".
    QStringList storedEntries()
    {
        return queryRows(*m_rig.database().database(),
            "SELECT type, amount, notes, sync_status FROM cash_register_entries WHERE id LIKE '%-%'");
    }

    // Opens the dialog through the page's button and fills it without saving, so the caller can
    // first decide how the store or the cloud behaves. Gives nullptr when no dialog opened. A type
    // other than "in" taps the "out" choice.
    CashEntryDialog *typeEntry(
        CashRegisterScreen *page, const QString &type, const QString &amount, const QString &notes)
    {
        ScreenProbe::tap(page, QStringLiteral("kasButton"));
        auto *dialog = m_window->findChild<CashEntryDialog *>();
        if (!dialog)
            return nullptr;
        ScreenProbe::tap(
            dialog, type == QLatin1String("in") ? QStringLiteral("inChoice") : QStringLiteral("outChoice"));
        dialog->findChild<QLineEdit *>(QStringLiteral("amountField"))->setText(amount);
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("notesField"))->setPlainText(notes);
        return dialog;
    }

private Q_SLOTS:
    // Takes the layers down from the top: the page points to the drawer, the drawer to the cloud's
    // api() and the rig's stores, and the cloud to the rig's database. Another order would leave a
    // live object holding a pointer to a dead one.
    void cleanup()
    {
        m_window.reset();
        m_drawer.reset();
        m_cloud.reset();
        m_rig.close();
    }

    // The figures hang together, so a change to the sample shift moves several at once. 200.000
    // cash, 100.000 debit and 30.000 QRIS make the 330.000 of sales. In the drawer, 200.000 plus
    // 50.000 paid in less 60.000 paid out is 190.000, and the estimate of 690.000 is that on top
    // of 500.000.
    void sampleShiftFigures()
    {
        CashRegisterScreen *page = openPage();
        QVERIFY(page->showsTotals());
        QCOMPARE(page->findChild<QTabBar *>(QStringLiteral("drawerTabs"))->count(), 3);
        // The refunded T4 is no sale, but its 40.000 came in and went out again as "Refund T4": counted
        // as the closing counts it, with the refund beside the sales.
        QTRY_COMPARE(drawerText(page, "recapCount"), QStringLiteral("5 Trx"));
        QCOMPARE(drawerText(page, "recapSales"), QStringLiteral("Rp 330.000"));
        QCOMPARE(drawerText(page, "recapRefund"), QStringLiteral("-Rp 40.000"));
        QCOMPARE(drawerText(page, "nonCash_Debit"), QStringLiteral("Rp 100.000"));
        QCOMPARE(drawerText(page, "nonCash_QRIS"), QStringLiteral("Rp 30.000"));
        QCOMPARE(drawerText(page, "cashSalesValue"), QStringLiteral("Rp 200.000"));
        QCOMPARE(drawerText(page, "cashOutValue"), QStringLiteral("Rp 60.000"));
        QCOMPARE(drawerText(page, "estimateValue"), QStringLiteral("Rp 690.000"));
        QCOMPARE(page->findChildren<QWidget *>(QStringLiteral("entryTile")).size(), 4);
        QCOMPARE(drawerText(page, "lowCashTitle"), QStringLiteral("<none>"));
        const ScreenshotFolder shots(*this);
        for (int tab = 0; shots.isWanted() && tab < 3; ++tab) {
            page->findChild<QTabBar *>()->setCurrentIndex(tab);
            shots.save(*m_window, QStringLiteral("drawer_tab%1.png").arg(tab));
        }
    }

    // A refund writes a "refund" record with its whole amount beside the "out" of its cash share; the list
    // shows the record greyed and unsigned, so the signed entries add up to the summary.
    void entryListAddsUpToTheSummary()
    {
        CashRegisterScreen *page = openPage();
        QTRY_COMPARE(page->findChildren<QWidget *>(QStringLiteral("entryTile")).size(), 4);
        double in = 0;
        double out = 0;
        QStringList notCounted;
        for (QWidget *tile : page->findChildren<QWidget *>(QStringLiteral("entryTile"))) {
            const QString amount = drawerText(tile, "entryAmount");
            if (!tile->property("counted").toBool()) {
                notCounted << drawerText(tile, "entryNotes") + QLatin1Char(' ') + amount;
                continue;
            }
            // Drops everything but the digits, so "+Rp 50.000" becomes 50000; the dot groups
            // thousands and has to go. The sign is read from the untouched text, and whatever
            // lacks a "+" falls to out, so a counted tile without a sign would upset that total.
            const double value = QString(amount).remove(QRegularExpression(QStringLiteral("[^0-9]"))).toDouble();
            (amount.startsWith(QLatin1Char('+')) ? in : out) += value;
        }
        QCOMPARE(notCounted, QStringList { QStringLiteral("Refund T4 Rp 40.000") });
        QCOMPARE(out, 60000.0);
        QCOMPARE(drawerText(page, "cashOutValue"), QStringLiteral("Rp 60.000"));
        QCOMPARE(in, 50000.0);
        QCOMPARE(drawerText(page, "cashInValue"), QStringLiteral("Rp 50.000"));
    }

    // A refund made on the history page, or an entry saved by anyone, shows here without "Muat Ulang".
    void storedMoneyShowsAtOnce()
    {
        CashRegisterScreen *page = openPage();
        QTRY_COMPARE(drawerText(page, "estimateValue"), QStringLiteral("Rp 690.000"));
        const QDateTime paid = ShiftFixture::at(11, 0);
        Transaction sale(QStringLiteral("S1"), QStringLiteral("S1"), QStringLiteral("S-1"), QStringLiteral("dine_in"),
            QStringLiteral("Budi"),
            { TransactionItem(QStringLiteral("roti"), QStringLiteral("Roti"), 2, 25000, 50000) }, 50000, 0, 50000,
            { Payment(QStringLiteral("cash"), 50000) });
        sale.payments.first().appliedAmount = 50000;
        sale.deviceId = ShiftFixture::kDevice;
        sale.createdAt = paid;
        sale.paidAt = paid;
        QVERIFY(TransactionDao(m_rig.database()).insert(sale).isOk());
        const Result<RefundProcessing::Bill> bill = RefundProcessing::billFrom({ sale });
        QVERIFY(bill.isOk());
        const RefundProcessing::Request request { sale, QStringLiteral("Salah"), QStringLiteral("Ani"),
            { TransactionItem(QStringLiteral("roti"), QStringLiteral("Roti"), 1, 25000, 25000) }, 25000,
            ShiftFixture::kDevice, QStringLiteral("Budi") };
        QVERIFY(RefundStore(m_rig.database())
                    .write(RefundProcessing::plan(
                        request, *bill, ShiftFixture::at(11, 30), QStringLiteral("refund-s1"), ShiftFixture::kDevice))
                    .isOk());
        // The sale and the refund went straight into the store, past the drawer. This call is the
        // notice that money has changed, and the page follows it without a reload being tapped.
        m_drawer->refundStored();
        // 690.000 + the sale's 50.000 - the 25.000 given back in cash
        QTRY_COMPARE(drawerText(page, "estimateValue"), QStringLiteral("Rp 715.000"));
        QCOMPARE(drawerText(page, "recapRefund"), QStringLiteral("-Rp 65.000"));
        QCOMPARE(drawerText(page, "recapCount"), QStringLiteral("6 Trx"));

        // With the cloud refusing, the save must still succeed on the local store. 715.000 less
        // 15.000 leaves 700.000, and the count of exactly one "Gas" below catches an entry that is
        // shown twice.
        m_cloud->cloud().refuseConnections();
        QVERIFY(cash_register_screen_test::await(
            m_drawer->save(m_drawer->draft(QStringLiteral("out"), 15000, QStringLiteral("Gas"))))
                    .isOk());
        QTRY_COMPARE(drawerText(page, "estimateValue"), QStringLiteral("Rp 700.000"));
        const QList<QLabel *> notes = page->findChildren<QLabel *>(QStringLiteral("entryNotes"));
        QCOMPARE(std::count_if(notes.cbegin(), notes.cend(), [](QLabel *l) { return l->text() == "Gas"; }), 1);
    }

    // The estimate before the extra entry is 690.000. A minimum of 700.000 lies above it and
    // warns, 690.000 equals it and does not, and 0 means that no minimum is set. Taking out
    // 695.000 leaves -5.000, which gets the stronger title.
    void lowCash_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("cashOut");
        QTest::addColumn<QString>("title");
        QTest::newRow("below") << 700000.0 << 0.0 << "Saldo Kas Rendah";
        QTest::newRow("equal") << 690000.0 << 0.0 << "<none>";
        QTest::newRow("none set") << 0.0 << 0.0 << "<none>";
        QTest::newRow("gone") << 100000.0 << 695000.0 << "Saldo Kas Habis!";
    }
    void lowCash()
    {
        QFETCH(double, minimum);
        QFETCH(double, cashOut);
        QFETCH(QString, title);
        prepare();
        m_rig.outlet().minCashBalance = minimum;
        CashRegisterScreen *page = showPage();
        // Goes to the store directly, so the drawer hears nothing of it; the refresh() below is
        // what brings the entry onto the page.
        if (cashOut > 0)
            QVERIFY(m_rig.cashEntries()
                        .insertManual({ "x-1", "out", cashOut, "Setor", "Budi", "2025-01-05T12:00:00.000",
                            ShiftFixture::kDevice })
                        .isOk());
        page->refresh();
        QTRY_COMPARE(drawerText(page, "recapCount"), QStringLiteral("5 Trx"));
        QTRY_COMPARE(drawerText(page, "lowCashTitle"), title);
        if (cashOut > 0)
            QCOMPARE(drawerText(page, "lowCashDetail"),
                QStringLiteral("Estimasi kas Rp -5.000 mendekati batas minimum Rp 100.000"));
    }

    // Without the right to see totals: the entries alone, and still the "Kas" button.
    void cashierWithoutTotals()
    {
        prepare();
        m_rig.outlet().showCashierTotals = false;
        CashRegisterScreen *page = showPage(480);
        QVERIFY(!page->showsTotals());
        QVERIFY(!page->findChild<QTabBar *>());
        QCOMPARE(drawerText(page, "drawerTitle"), QStringLiteral("Riwayat In/Out Laci"));
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("kasButton")));
        QTRY_COMPARE(page->findChildren<QWidget *>(QStringLiteral("entryTile")).size(), 4);
        ScreenshotFolder(*this).save(*m_window, QStringLiteral("drawer_cashier_480.png"));
    }

    // In the application's look the tinted cards and the chosen "Kas Keluar" keep a pale fill, so the
    // figure or label written in the card's colour stays readable, also after "Muat Ulang".
    void tintedCardsKeepTheirFiguresReadable()
    {
        AppLookScope look;
        CashRegisterScreen *page = openPage();
        const ScreenshotFolder shots(*this);
        // The second round checks the page after the reload tapped at the end of the first. The
        // label is looked up afresh in each round, so no pointer is kept across the reload.
        for (int round = 0; round < 2; ++round) {
            QTRY_COMPARE(drawerText(page, "recapSales"), QStringLiteral("Rp 330.000"));
            auto *sales = ScreenProbe::find<QLabel>(page, "recapSales");
            QTRY_VERIFY(sales->isVisible());
            const QImage card = ScreenProbe::drawnArea(sales->parentWidget());
            // Counts the pixels near the success colour. None would mean the figure is not drawn
            // in it; a quarter of the card or more would mean the card itself is filled with it
            // and the figure lost.
            const int inked = ScreenProbe::pixelsNear(card, QivTheme::success());
            QVERIFY2(inked > 0 && inked < card.width() * card.height() / 4, qPrintable(QString::number(inked)));
            shots.save(*m_window, QStringLiteral("drawer_recap_round%1.png").arg(round));
            ScreenProbe::tap(page, QStringLiteral("refreshButton"));
        }
        ScreenProbe::tap(page, QStringLiteral("kasButton"));
        auto *dialog = m_window->findChild<CashEntryDialog *>();
        QVERIFY(dialog);
        auto *out = ScreenProbe::find<QPushButton>(dialog, "outChoice");
        QTRY_VERIFY(out->isVisible() && out->isChecked());
        const QImage chosen = ScreenProbe::drawnArea(out);
        const int red = ScreenProbe::pixelsNear(chosen, QivTheme::danger());
        QVERIFY2(red > 0 && red < chosen.width() * chosen.height() / 3, qPrintable(QString::number(red)));
        shots.save(*m_window, QStringLiteral("cash_entry_dialog.png"));
    }

    void entryWithoutTheRight()
    {
        CashRegisterScreen *page = openPage();
        // Signs out after the page is up, so the right has to be asked for at the tap and not
        // remembered from when the page was built.
        m_rig.auth().logoutUser();
        ScreenProbe::tap(page, QStringLiteral("kasButton"));
        QVERIFY(!m_window->findChild<CashEntryDialog *>());
        QCOMPARE(QivSnackBar::forWindow(page)->current()->message,
            QStringLiteral("Anda tidak punya izin kas masuk/keluar."));
    }

    // The amount is what the cashier types, the outcome what the page answers. The limit of
    // 500.000 is set in entries() and binds "out" alone: 500.000 passes, 600.000 is refused, and
    // the same 600.000 as "in" goes through.
    void entries_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("outcome");
        // A refusal ("!" and the notice) keeps the dialog open with what was typed.
        QTest::newRow("out over the limit") << "out"
                                            << "600000"
                                            << "Setor"
                                            << "!Pengeluaran melebihi batas maksimal Rp 500.000.";
        QTest::newRow("out at the limit") << "out"
                                          << "500000"
                                          << "Setor"
                                          << "Kas Keluar sebesar Rp 500.000 berhasil dicatat.";
        QTest::newRow("in above the limit") << "in"
                                            << "600000"
                                            << "Modal"
                                            << "Kas Masuk sebesar Rp 600.000 berhasil dicatat.";
        QTest::newRow("a dot groups thousands") << "in"
                                                << "50.000"
                                                << "Receh"
                                                << "Kas Masuk sebesar Rp 50.000 berhasil dicatat.";
        QTest::newRow("grouped over the limit") << "out"
                                                << "Rp 600.000"
                                                << "Setor"
                                                << "!Pengeluaran melebihi batas maksimal Rp 500.000.";
        QTest::newRow("no amount") << "in"
                                   << " "
                                   << "Receh"
                                   << "!Nominal wajib diisi.";
        QTest::newRow("zero") << "in"
                              << "0"
                              << "Receh"
                              << "!Nominal harus lebih dari Rp 0.";
        QTest::newRow("negative") << "out"
                                  << "-5000"
                                  << "Receh"
                                  << "!Nominal harus lebih dari Rp 0.";
        // Dropping the letter would book 1.000 in place of 10.000, so the text is refused as a
        // whole and quoted back.
        QTest::newRow("letter O for a zero")
            << "out"
            << "1O.000"
            << "Beli es"
            << "!Nominal \"1O.000\" bukan angka. Tulis angkanya saja, misalnya 50.000.";
        // 1e400 is beyond the range of a double and would turn into infinity, so it gets the
        // notice for text that is no number.
        QTest::newRow("infinite") << "in"
                                  << "1e400"
                                  << "Receh"
                                  << "!Nominal \"1e400\" bukan angka. Tulis angkanya saja, misalnya 50.000.";
        QTest::newRow("no notes") << "in"
                                  << "5000"
                                  << ""
                                  << "!Catatan keterangan wajib diisi.";
    }
    void entries()
    {
        QFETCH(QString, type);
        QFETCH(QString, amount);
        QFETCH(QString, notes);
        QFETCH(QString, outcome);
        CashRegisterScreen *page = openPage();
        // Set after the page is built and still binding, so the limit must be read when an entry
        // is made.
        m_rig.outlet().cashOutLimit = 500000;
        m_cloud->cloud().setAnswer("POST", QStringLiteral("/cash-register"), StandInCloud::Answer::json(201, "{}"));
        QTRY_COMPARE(page->findChildren<QWidget *>(QStringLiteral("entryTile")).size(), 4);
        // A QPointer turns null if the dialog is deleted after a successful save, so the check
        // further down can still ask about it.
        QPointer<CashEntryDialog> dialog = typeEntry(page, type, amount, notes);
        QVERIFY(dialog);
        QCOMPARE(ScreenProbe::shownCaption(ScreenProbe::find<QPushButton>(dialog, "saveButton")->text()),
            QStringLiteral("Simpan & Kirim"));
        ScreenProbe::tap(dialog, QStringLiteral("saveButton"));
        if (outcome.startsWith(QLatin1Char('!'))) {
            // A save that must not happen gives nothing to wait for, so the event loop gets 50 ms
            // in which a wrong save or a closing dialog would show.
            QTest::qWait(50);
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(storedEntries(), QStringList {});
            const std::optional<QivSnackBar::Notice> notice
                = QivSnackBar::forWindow(page) ? QivSnackBar::forWindow(page)->current() : std::nullopt;
            QVERIFY(notice);
            QCOMPARE(notice->message, outcome.mid(1));
            QVERIFY(notice->type == QivDialogType::error);
            QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("amountField"))->text(), amount);
            QCOMPARE(dialog->findChild<QPlainTextEdit *>(QStringLiteral("notesField"))->toPlainText(), notes);
            QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("saveButton"))->isEnabled());
            return;
        }
        QTRY_COMPARE(m_messages, QStringList { QStringLiteral("Berhasil: ") + outcome });
        QVERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(storedEntries().size(), 1);
        QVERIFY(storedEntries().first().endsWith(QLatin1String("|synced")));
        // The sample shift's four tiles and the new one, which has to stand first in the list.
        QCOMPARE(page->findChildren<QWidget *>(QStringLiteral("entryTile")).size(), 5);
        QCOMPARE(page->findChildren<QLabel *>(QStringLiteral("entryNotes")).first()->text(), notes);
    }

    // A save reported failed after its entry reached the file (a disk failing after the write) is tried again as
    // the same entry: one row, not two.
    void retriedSaveStoresOneEntry()
    {
        CashRegisterScreen *page = openPage();
        m_cloud->cloud().setAnswer("POST", QStringLiteral("/cash-register"), StandInCloud::Answer::json(201, "{}"));
        QTRY_COMPARE(page->findChildren<QWidget *>(QStringLiteral("entryTile")).size(), 4);
        sql::Database &db = *m_rig.database().database();
        // In SQLite, RAISE(FAIL) ends the statement with an error but keeps what it has already
        // changed, so the inserted row stays while the caller is told of a failure. ABORT or
        // ROLLBACK would take the row away and test something else.
        QVERIFY(db.execScript("CREATE TEMP TRIGGER written_then_failed AFTER INSERT ON cash_register_entries "
                              "BEGIN SELECT RAISE(FAIL, 'disk I/O error'); END"));
        QPointer<CashEntryDialog> dialog = typeEntry(page, "in", "25000", "Tambah receh");
        QVERIFY(dialog);
        ScreenProbe::tap(dialog, QStringLiteral("saveButton"));
        QTRY_COMPARE(storedEntries().size(), 1);
        QTRY_VERIFY(ScreenProbe::find<QPushButton>(dialog, "saveButton")->isEnabled());
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(m_messages.isEmpty());

        // Lets the second try finish. It meets the row the first one left, so it has to end with
        // that same row, now synced, and not add another under a new id.
        QVERIFY(db.execScript("DROP TRIGGER temp.written_then_failed"));
        ScreenProbe::tap(dialog, QStringLiteral("saveButton"));
        QTRY_COMPARE(m_messages.size(), 1);
        QCOMPARE(storedEntries(), QStringList { "in|25000.0|Tambah receh|synced" });
    }

    // A store that refuses the row (a full disk): the cashier is told, the
    // dialog stays with what was typed, and a second try stores it.
    void failedSaveIsSaid()
    {
        CashRegisterScreen *page = openPage();
        m_cloud->cloud().setAnswer("POST", QStringLiteral("/cash-register"), StandInCloud::Answer::json(201, "{}"));
        QTRY_COMPARE(page->findChildren<QWidget *>(QStringLiteral("entryTile")).size(), 4);
        QPointer<CashEntryDialog> dialog = typeEntry(page, "out", "20.000", "Beli gas");
        {
            // Holds for this block: the store refuses the insert until the closing brace, and the
            // second tap below then finds it working. Unlike in retriedSaveStoresOneEntry(), no
            // row is left behind.
            RefusedWrite refused(*m_rig.database().database(), "INSERT ON cash_register_entries");
            QVERIFY(refused.armed());
            ScreenProbe::tap(dialog, QStringLiteral("saveButton"));
            QTRY_VERIFY(QivSnackBar::forWindow(page) && QivSnackBar::forWindow(page)->current());
            QCOMPARE(QivSnackBar::forWindow(page)->current()->message,
                QStringLiteral("Kas gagal disimpan. Data yang diisi masih ada, coba simpan lagi."));
            // Waiting inside the block makes sure the first attempt has ended before the refusal
            // is lifted.
            QTRY_VERIFY(dialog->findChild<QPushButton *>(QStringLiteral("saveButton"))->isEnabled());
        }
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(storedEntries(), QStringList {});
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("amountField"))->text(), QStringLiteral("20.000"));
        QCOMPARE(m_messages, QStringList {});
        ScreenProbe::tap(dialog, QStringLiteral("saveButton"));
        QTRY_COMPARE(
            m_messages, QStringList { QStringLiteral("Berhasil: Kas Keluar sebesar Rp 20.000 berhasil dicatat.") });
        QCOMPARE(storedEntries(), QStringList { "out|20000.0|Beli gas|synced" });
    }

    // Offline: stored pending, a push asked for, shown at the top all the same.
    void entryOffline()
    {
        CashRegisterScreen *page = openPage();
        m_cloud->cloud().refuseConnections();
        QTRY_COMPARE(page->findChildren<QWidget *>(QStringLiteral("entryTile")).size(), 4);
        QPointer<CashEntryDialog> dialog = typeEntry(page, "out", "20000", "Beli gas");
        ScreenProbe::tap(dialog, QStringLiteral("saveButton"));
        // Being offline is no failure for the cashier: the success notice comes, and the row waits
        // as pending for the push that was asked for.
        QTRY_COMPARE(m_messages.size(), 1);
        QCOMPARE(storedEntries(), QStringList { "out|20000.0|Beli gas|pending" });
        QCOMPARE(m_pushes, 1);
        const QList<QLabel *> notes = page->findChildren<QLabel *>(QStringLiteral("entryNotes"));
        QVERIFY(std::any_of(notes.cbegin(), notes.cend(), [](QLabel *l) { return l->text() == "Beli gas"; }));
        // 60.000 from the sample shift plus these 20.000; a pending entry counts in the summary
        // like a synced one.
        QTRY_COMPARE(drawerText(page, "cashOutValue"), QStringLiteral("Rp 80.000"));
    }
};

QIV_TEST_CLASS(TestCashRegisterScreen)
#include "tst_cash_register_screen.moc"
