/*
 * Drives the customer dialog and its child forms, sheets and tabs through real widgets, then
 * checks both what they show and what reaches the database. Data flows from SQL rows, or a
 * scripted cloud answer, through the records object into the modal; clicks and setters send it
 * back, and raw queries confirm the result. Date pickers, questions and push requests are replaced
 * by hooks that read or write fields of the test class, so a value such as the next date must be
 * set before the step that asks for it. Checks on work finished by the event loop use the QTRY
 * macros.
 */
#include "cloud/api_sync_service.h"
#include "features/pos/customers/add_note_dialog.h"
#include "features/pos/customers/birth_date_box.h"
#include "features/pos/customers/crm_modal.h"
#include "features/pos/customers/customer_form_dialog.h"
#include "features/pos/customers/customer_groups_tab.h"
#include "features/pos/customers/customer_history_sheet.h"
#include "features/pos/customers/customer_list_tab.h"
#include "features/pos/customers/fraction_card.h"
#include "features/pos/customers/group_chip.h"
#include "features/pos/customers/group_form_dialog.h"
#include "services/customers/stored_customer_records.h"
#include "store/customers/customer_note_store.h"
#include "store/customers/customer_sales_store.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/fake_customer_records.h"
#include "support/query_rows.h"
#include "support/refused_write.h"
#include "support/scratch_store.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/customer_row_card.h"
#include "ui/widgets/numeric_keypad_field.h"
#include "ui/widgets/qiv_loading_dialog.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/text_controller.h"
#include "utils/clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using Answer = StandInCloud::Answer;

namespace {

// One prompt as the ask hook received it. Success notices and delete confirmations arrive by the
// same hook, so both end up in the same list.
struct Question
{
    QString title;
    QString message;
    QivDialogType type;
};

} // namespace

class TestCrmModal : public QObject
{
    Q_OBJECT

    ScratchStore m_store;
    // Built on the store's preferences and database, so it has to be created after m_store opens
    // and dropped before it closes.
    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<CustomerSalesStore> m_customerSales;
    std::unique_ptr<CustomerNoteStore> m_customerNotes;
    // Built from the two stores above it; init() creates the three in declaration order and
    // cleanup() releases them in reverse.
    std::unique_ptr<StoredCustomerRecords> m_records;
    std::unique_ptr<QWidget> m_window;
    // A QPointer turns null when the dialog is destroyed, which lets checks such as `!m_modal ||
    // !m_modal->isVisible()` work whether closing hides the dialog or deletes it.
    QPointer<CrmModal> m_modal;
    // One entry per call of the selection callback, as id and name. Its size shows that a choice
    // was reported once, or not at all.
    QList<std::pair<std::optional<QString>, std::optional<QString>>> m_chosen;
    // Visibility of the modal at the moment the selection callback ran. init() sets it to true, so
    // a later check for false fails if the callback never ran.
    bool m_modalOpenWhenChosen = false;
    // Counts push requests, so a test can tell a write that asked for a push from a failed write
    // that must not.
    int m_pushes = 0;
    // Returned by the date hook without opening a picker. It stays set until changed, so two picks
    // in a row give the same day.
    std::optional<QDate> m_nextDate;
    // Returned by the ask hook: true confirms, false declines, and an unset value means no answer
    // was given.
    std::optional<bool> m_nextAnswer;
    QList<Question> m_questions;

    sql::Database &db() { return *m_store.db()->database(); }
    // QVERIFY2 returns from this helper alone when the script fails; the failure is recorded, but
    // control goes back to the calling test.
    void exec(const QByteArray &script) { QVERIFY2(db().execScript(script).isOk(), script.constData()); }
    QStringList rows(const QByteArray &query) { return queryRows(db(), query); }

    // Collects the cloud API, the records and the three hooks. The lambdas capture `this` and the
    // records are passed as a raw pointer, so a widget holding the result must be gone before
    // these members are released. A caller may swap one entry, as historyWorksOverItsRecords does
    // with its fake records.
    CrmServices services()
    {
        CrmServices with;
        with.api = &m_cloud->api();
        with.records = m_records.get();
        with.requestPush = [this] { ++m_pushes; };
        with.pickDate = [this](QWidget *, const DatePickerDialog::Request &) { return m_nextDate; };
        // The two unnamed string parameters are dropped; title, message and type are kept for
        // later checks. The answer comes back at once, so code after a confirmation runs within
        // the same click.
        with.ask = [this](QWidget *, const QString &title, const QString &message, QivDialogType type, const QString &,
                       const std::optional<QString> &) {
            m_questions.append({ title, message, type });
            return m_nextAnswer;
        };
        return with;
    }

    // Opens a fresh modal and points m_modal at it; list() and the callback then refer to this
    // newest one. The returned reference is valid only while that dialog exists.
    CrmModal &openModal(std::optional<QString> selected = std::nullopt)
    {
        m_modal = new CrmModal(m_window.get(), services(), std::move(selected),
            [this](std::optional<QString> id, std::optional<QString> name) {
                // Read inside the callback rather than after it, because the order matters: the
                // dialog has to be closed by the time the choice is reported.
                m_modalOpenWhenChosen = m_modal && m_modal->isVisible();
                m_chosen.append({ id, name });
            });
        m_modal->open();
        return *m_modal;
    }

    // Dereferences the list tab without a check, so it may be used only while that tab is showing;
    // listTab() is null once the groups tab is open.
    CustomerListTab &list() { return *m_modal->listTab(); }

    static QStringList names(const QList<CustomerRecord> &rows)
    {
        QStringList out;
        for (const CustomerRecord &row : rows)
            out << row.name;
        return out;
    }

    // Gives an empty string when there is no bar or no current message, so a comparison with an
    // expected text fails cleanly instead of dereferencing null.
    QString snackText() const
    {
        QivSnackBar *bar = QivSnackBar::forWindow(m_window.get());
        return bar && bar->current() ? bar->current()->message : QString();
    }

    // Numbers are zero padded so that name order equals number order: i = 7 gives id "c7", name
    // "Tamu 007", phone "0800000007" and 7 points. The phones share no run of digits with the
    // "0813" searched for later.
    void seedCustomers(int count)
    {
        // One transaction around the loop spares a commit per inserted row.
        QVERIFY(db().execScript("BEGIN").isOk());
        for (int i = 0; i < count; ++i)
            QVERIFY(
                db().prepare("INSERT INTO customers (id, name, phone, points) VALUES (?, ?, ?, ?)")
                    .bindAll(QStringLiteral("c%1").arg(i), QStringLiteral("Tamu %1").arg(i, 3, 10, QLatin1Char('0')),
                        QStringLiteral("08%1").arg(i, 8, 10, QLatin1Char('0')), i)
                    .exec()
                    .isOk());
        QVERIFY(db().execScript("COMMIT").isOk());
    }

private Q_SLOTS:
    // Qt Test calls this before each test function, and before each data row of parseColor, so no
    // test sees rows or recorded calls left by another. The store opens first because the objects
    // below are built on it.
    void init()
    {
        m_store.open(QStringLiteral("crm"));
        // A fixed clock makes generated ids and default date ranges predictable: customer and note
        // ids end in its milliseconds, and the history request ends on 2026-12-15.
        Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        m_cloud = std::make_unique<CloudFixture>(CloudFixture::over(m_store.prefs(), m_store.db()));
        m_customerSales = std::make_unique<CustomerSalesStore>(*m_store.db());
        m_customerNotes = std::make_unique<CustomerNoteStore>(*m_store.db());
        m_records = std::make_unique<StoredCustomerRecords>(*m_customerSales, *m_customerNotes);
        m_window = std::make_unique<QWidget>();
        m_window->resize(1024, 768);
        m_window->show();
        // Children report isVisible() as true only when their window is shown, and many checks
        // rely on that, so the window must be up before a dialog opens.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_chosen.clear();
        // Starts at the value the tests reject, so that only a callback run with the dialog closed
        // can turn it to false.
        m_modalOpenWhenChosen = true;
        m_pushes = 0;
        m_nextDate.reset();
        m_nextAnswer.reset();
        m_questions.clear();
    }

    // Releases in reverse of init(): widgets first, since they hold pointers to the records and
    // the API, then the records, the stores, the cloud and at last the database. Deleting m_modal
    // is harmless when the dialog has already gone, because the QPointer is then null.
    void cleanup()
    {
        delete m_modal.data();
        m_window.reset();
        m_records.reset();
        m_customerNotes.reset();
        m_customerSales.reset();
        m_cloud.reset();
        m_store.close();
        Clock::reset();
    }

    // Qt Test pairs this with parseColor() by its `_data` suffix and runs that function once per
    // row. The null QVariant in the first row stands for a colour column holding NULL.
    void parseColor_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("absent") << QVariant() << QivTheme::primary().rgba();
        QTest::newRow("hash") << QVariant("#6366F1") << QRgb(0xFF6366F1);
        // Without "#", the six digits fill just the lower 24 bits, so the expected value
        // 0x006366F1 has alpha 0, against 0xFF for the same digits with "#".
        QTest::newRow("no hash reads transparent") << QVariant("6366F1") << QRgb(0x006366F1);
        QTest::newRow("not hexadecimal") << QVariant("#merah") << QivTheme::primary().rgba();
        QTest::newRow("empty") << QVariant("") << QivTheme::primary().rgba();
    }

    void parseColor()
    {
        QFETCH(QVariant, text);
        QFETCH(QRgb, colour);
        // A null variant becomes nullopt, keeping "no colour stored" apart from a stored text that
        // cannot be read.
        const std::optional<QString> stored = text.isNull() ? std::nullopt : std::optional<QString>(text.toString());
        QCOMPARE(CustomerListTab::parseColor(stored).rgba(), colour);
    }

    void listSearchesEveryKeystrokeAndNarrowsToAGroup()
    {
        // 150 seeded rows plus the four inserted below make 154, enough to pass the list's limit
        // of 100.
        seedCustomers(150);
        // Customers b1 and b4 carry the bare ids '7' and '8' while the groups are stored as
        // 'srv_7' and 'srv_8'. The badges and chip filters checked below work only if both
        // spellings are taken as the same group.
        exec("INSERT INTO customers (id, name, phone, points, group_id) VALUES "
             "('b1', 'Budi Santoso', '0812', 120, '7'), ('b3', 'Citra', '0813', 5, 'cg_1'), "
             "('b4', 'Dodi', '0814', 0, '8')");
        exec("INSERT INTO customers (id, name, group_id) VALUES ('b2', 'Ani', 'srv_7')");
        exec("INSERT INTO customer_groups (id, name, color) VALUES ('srv_7', 'VIP', '#EF4444'), "
             "('cg_1', 'Keluarga', NULL), ('srv_8', '', '#10B981')");
        CrmModal &modal = openModal(QStringLiteral("b1"));
        QCOMPARE(modal.currentTab(), 0);
        // The query stops at 100 of the 154 customers, sorted by name, which puts "Ani" first.
        QCOMPARE(list().customerRows().size(), 100);
        QCOMPARE(list().customerRows().first().name, "Ani");
        // Rows loaded and cards built are separate counts: 100 rows are held, but only the first
        // batch has widgets at this point.
        QCOMPARE(list().rowCards().size(), CustomerListTab::kRowsPerBatch);
        QVERIFY(list().showsChipStrip());
        // Three groups plus the leading "Semua" chip, which is selected when the dialog opens.
        QCOMPARE(list().chips().size(), 4);
        QVERIFY(list().chips().first()->isSelectedChip());
        // Groups by name: the nameless one first, then "Keluarga" without a colour.
        QCOMPARE(list().chips().at(2)->text(), "Keluarga");
        // A group with a NULL colour takes the theme's primary colour, the same fallback
        // parseColor() gives for an absent value.
        QCOMPARE(list().chips().at(2)->fillColor().rgba(), QivTheme::primary().rgba());
        QCOMPARE(list().chips().at(3)->fillColor().rgba(), QRgb(0xFFEF4444));

        // Every keystroke searches at once, in any case, by name or phone.
        QTest::keyClicks(list().searchField(), "BUD");
        QCOMPARE(names(list().customerRows()), QStringList({ "Budi Santoso" }));
        CustomerRowCard *budi = list().rowCards().first();
        // b1 was passed to openModal() as the current selection, so its card stays marked even
        // when a search rebuilds the list.
        QVERIFY(budi->isChosen());
        QCOMPARE(budi->findChild<QLabel *>("avatarLabel")->text(), "B");
        QCOMPARE(budi->findChild<QLabel *>("groupBadge")->text(), "VIP");
        QVERIFY(budi->findChild<QLabel *>("pointsBadge")->text().endsWith("120 poin"));
        list().searchField()->setText("0813");
        QCOMPARE(names(list().customerRows()), QStringList({ "Citra" }));
        QVERIFY(!list().rowCards().first()->isChosen());
        list().searchField()->setText("Tamu 1_9");
        QCOMPARE(list().customerRows().size(), 5); // "_" matches any one character: 109 to 149
        list().searchField()->setText("zzz");
        QVERIFY(list().showsEmptyState());

        // The "srv_7" chip lists both id forms, filtered by the text typed.
        list().searchField()->setText("");
        list().selectGroup(QStringLiteral("srv_7"));
        QCOMPARE(names(list().customerRows()), QStringList({ "Ani", "Budi Santoso" }));
        QVERIFY(!list().chips().first()->isSelectedChip());
        QVERIFY(list().chips().at(3)->isSelectedChip());
        QCOMPARE(list().rowCards().first()->findChild<QLabel *>("groupBadge")->text(), "VIP");
        // The space before the 0 matters: without it, a badge reading "120 poin" would match too.
        // Ani's insert names no points, so the expected value is the column's default.
        QVERIFY(list().rowCards().first()->findChild<QLabel *>("pointsBadge")->text().endsWith(" 0 poin"));
        list().searchField()->setText("an");
        // Budi is found through "Santoso", which contains "an"; the match may fall anywhere in the
        // name. One more letter, "ani", leaves Ani alone.
        QCOMPARE(names(list().customerRows()), QStringList({ "Ani", "Budi Santoso" }));
        list().searchField()->setText("ani");
        QCOMPARE(names(list().customerRows()), QStringList({ "Ani" }));
        // A group without a name shows no badge.
        list().selectGroup(QStringLiteral("srv_8"));
        // The typed "ani" is still in force after the chip changes, and no member of srv_8 matches
        // it. Clearing the field then brings up Dodi, whose group is stored as '8'.
        QCOMPARE(names(list().customerRows()), QStringList());
        list().searchField()->setText("");
        QCOMPARE(names(list().customerRows()), QStringList({ "Dodi" }));
        QVERIFY(!list().rowCards().first()->findChild<QLabel *>("groupBadge"));

        // "Semua" lists everyone again and keeps the typed text.
        list().searchField()->setText("dod");
        list().selectGroup(std::nullopt);
        // The text "dod" stays in the field but is not applied: Dodi alone would give 1 row, while
        // 100 is again the limit on the full list.
        QCOMPARE(list().customerRows().size(), 100);
        QCOMPARE(list().searchField()->text(), "dod");
        QVERIFY(list().chips().first()->isSelectedChip());
        // Lets pending layout and paint events run, so the picture shows the finished state.
        QCoreApplication::processEvents();
        ScreenshotFolder(*this).save(*m_window, QStringLiteral("customer-list.png"));
    }

    // Picking a card must close the modal before the callback runs, so that whatever the caller
    // does next does not happen underneath it. Closing by the button must not report a choice.
    void choosingClosesTheDialogFirst()
    {
        exec("INSERT INTO customers (id, name) VALUES ('c1', 'Sari'), ('c2', 'Tono')");
        openModal();
        QVERIFY(!list().showsChipStrip());
        QVERIFY(!list().rowCards().first()->isChosen());
        QTest::mouseClick(list().rowCards().at(1), Qt::LeftButton);
        QCOMPARE(m_chosen.size(), 1);
        QCOMPARE(m_chosen.first().first, std::optional<QString>("c2"));
        QCOMPARE(m_chosen.first().second, std::optional<QString>("Tono"));
        QVERIFY(!m_modalOpenWhenChosen);

        // The close button changes nothing.
        openModal();
        // The size of m_chosen staying at 1 below is the proof that this click reported nothing:
        // the one entry comes from the first dialog.
        QTest::mouseClick(m_modal->findChild<QPushButton *>("closeButton"), Qt::LeftButton);
        QTRY_VERIFY(!m_modal || !m_modal->isVisible());
        QCOMPARE(m_chosen.size(), 1);
    }

    void newCustomerIsStoredAndChosen()
    {
        openModal();
        QVERIFY(list().showsEmptyState());
        QTest::mouseClick(list().findChild<QPushButton *>("addNewCustomerButton"), Qt::LeftButton);
        CustomerFormDialog *form = list().openForm();
        QVERIFY(form);
        QVERIFY(!form->isEdit());
        // The notes field exists when editing only; on a new customer the accessor gives null.
        QVERIFY(!form->notesField());
        QCOMPARE(form->phoneField()->maxLength(), 15);
        // Typing is blocked on the line edit itself, so the number is set through the controller
        // returned by phone().
        QVERIFY(form->phoneField()->lineEdit()->isReadOnly());

        // A blank name writes nothing and keeps the form.
        form->nameField()->setText("   ");
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(form->isVisible());
        QCOMPARE(rows("SELECT count(*) FROM customers"), QStringList({ "0" }));

        form->nameField()->setText("  Sari  ");
        form->phone()->setText("0812345");
        form->emailField()->setText(" sari@x.id ");
        // Must be set before openPicker(), because the date hook answers at once with whatever is
        // stored here. The day is shown as 05/03/1990 and stored as 1990-03-05.
        m_nextDate = QDate(1990, 3, 5);
        form->birthDateBox()->openPicker();
        QCOMPARE(form->birthDateBox()->textLabel()->text(), "05/03/1990");
        form->addressField()->setText("   ");
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);

        // The clock does not move on its own here, so the id can be worked out after the save and
        // still match to the millisecond.
        const QString id = QStringLiteral("cust_%1").arg(Clock::currentMSecsSinceEpoch());
        QCOMPARE(rows("SELECT id, name, phone, email, birth_date, address, points, total_spent, visit_count, notes, "
                      "group_id, sync_status FROM customers"),
            QStringList({ id + "|Sari|0812345|sari@x.id|1990-03-05|<null>|0|0.0|0||<null>|pending" }));
        QTRY_VERIFY(!list().openForm() || !list().openForm()->isVisible());
        QCOMPARE(m_chosen.size(), 1);
        QCOMPARE(m_chosen.first().first, std::optional<QString>(id));
        QCOMPARE(m_chosen.first().second, std::optional<QString>("Sari"));
        QVERIFY(!m_modalOpenWhenChosen);
    }

    // When the insert is refused, the form must stay open with its text, its button usable again
    // and no customer reported as chosen, so the user can simply press save again.
    void failedCreateKeepsTheForm()
    {
        openModal();
        QTest::mouseClick(list().findChild<QPushButton *>("addCustomerButton"), Qt::LeftButton);
        CustomerFormDialog *form = list().openForm();
        QVERIFY(form);
        form->nameField()->setText("Sari");
        // Makes inserts into customers fail until lift(). It is armed after the form is filled and
        // lifted before the checks, so that the second save can go through.
        RefusedWrite refused(db(), "INSERT ON customers");
        QVERIFY(refused.armed());
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(refused.lift());
        QVERIFY(form->isVisible());
        // A flag left set or a button left disabled after the failure would block the retry at the
        // end.
        QVERIFY(!form->isSaving());
        QVERIFY(form->saveButton()->isEnabled());
        QCOMPARE(form->nameField()->text(), "Sari");
        QCOMPARE(snackText(), CustomerFormDialog::kSaveFailed);
        QVERIFY(m_chosen.isEmpty());
        QCOMPARE(rows("SELECT count(*) FROM customers"), QStringList({ "0" }));

        // The next try goes through.
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QCOMPARE(m_chosen.size(), 1);
    }

    // Saving an edit must change the edited fields and leave the others as stored, including
    // points, the group and a birth date the form cannot read. A finished edit refreshes the list
    // and does not count as choosing the customer.
    void editKeepsWhatWasNotTouched()
    {
        // The two rows differ on purpose: c1 has a birth date in day-first form, which the form
        // cannot read, and c2 has a readable one, so keeping and clearing a date can be told
        // apart.
        exec("INSERT INTO customers (id, name, phone, email, birth_date, address, notes, points, group_id, "
             "sync_status) VALUES ('c1', 'Sari', '0812', 'a@x.id', '05-03-1990', 'Jl. Mawar', 'VIP', 40, 'srv_7', "
             "'synced'), ('c2', 'Tono', '0899', '', '1985-01-02', NULL, NULL, 0, NULL, 'synced')");
        openModal();
        list().showEditCustomer(list().customerRows().first());
        CustomerFormDialog *form = list().openForm();
        QVERIFY(form && form->isEdit());
        QCOMPARE(form->nameField()->text(), "Sari");
        QCOMPARE(form->phone()->text(), "0812");
        QCOMPARE(form->notesField()->toPlainText(), "VIP");
        // A stored date that does not read as a date shows as none and survives.
        QCOMPARE(form->birthDateBox()->textLabel()->text(), "Tgl Lahir");
        form->nameField()->setText("Sari Dewi");
        form->addressField()->clear();
        form->phone()->clear();
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QCOMPARE(rows("SELECT name, phone, email, birth_date, address, notes, points, group_id, sync_status "
                      "FROM customers WHERE id = 'c1'"),
            QStringList({ "Sari Dewi||a@x.id|05-03-1990|<null>|VIP|40|srv_7|pending" }));
        QTRY_VERIFY(!list().openForm());
        QCOMPARE(names(list().customerRows()), QStringList({ "Sari Dewi", "Tono" }));
        QVERIFY(m_chosen.isEmpty());

        // A cleared date is stored as NULL.
        list().showEditCustomer(list().customerRows().at(1));
        form = list().openForm();
        QCOMPARE(form->birthDateBox()->textLabel()->text(), "02/01/1985");
        // Pressing clear is a deliberate change, unlike the unreadable date above, so here the
        // stored value does go. Both cases show the same placeholder, and the form has to remember
        // which one it is.
        QTest::mouseClick(form->birthDateBox()->clearButton(), Qt::LeftButton);
        QCOMPARE(form->birthDateBox()->textLabel()->text(), "Tgl Lahir");
        form->notesField()->setPlainText("  ");
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QCOMPARE(rows("SELECT birth_date, notes, email FROM customers WHERE id = 'c2'"), QStringList({ "<null>||" }));

        // A failed edit keeps the form open with the notice.
        QTRY_VERIFY(!list().openForm());
        list().showEditCustomer(list().customerRows().at(1));
        form = list().openForm();
        form->nameField()->setText("Tono Baru");
        // The condition limits the refusal to c2, the row being saved.
        RefusedWrite refused(db(), "UPDATE ON customers WHEN NEW.id = 'c2'");
        QVERIFY(refused.armed());
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(refused.lift());
        QVERIFY(form->isVisible());
        QVERIFY(form->saveButton()->isEnabled());
        QCOMPARE(snackText(), CustomerFormDialog::kSaveFailed);
        QCOMPARE(rows("SELECT name FROM customers WHERE id = 'c2'"), QStringList({ "Tono" }));
    }

    // Walks one group through creation, a declined delete, a confirmed delete and a refused one,
    // then checks that switching tabs reads the groups again.
    void groupsAreAddedAndDeleted()
    {
        // Three near matches for the delete below: the exact id, its bare form '9', and 'srv_90',
        // which merely starts with the same characters.
        exec("INSERT INTO customers (id, name, group_id) VALUES ('c1', 'Sari', 'srv_9'), ('c2', 'Tono', '9'), "
             "('c3', 'Ani', 'srv_90')");
        exec("INSERT INTO customer_groups (id, name, color) VALUES ('srv_9', 'Dari Cloud', NULL)");
        CrmModal &modal = openModal();
        QTest::mouseClick(modal.tabButton(1), Qt::LeftButton);
        // Only the current tab exists: opening the groups tab removes the list tab, so pointers to
        // the old tab must not be kept across a switch.
        QVERIFY(!modal.listTab());
        CustomerGroupsTab *groups = modal.groupsTab();
        QVERIFY(groups);
        QCOMPARE(groups->groupRows().size(), 1);
        QCOMPARE(CustomerGroupsTab::colorOf(std::nullopt).rgba(), QRgb(0xFF6366F1));
        QTest::mouseClick(groups->findChild<QPushButton *>("addGroupButton"), Qt::LeftButton);
        GroupFormDialog *form = groups->openForm();
        QVERIFY(form);
        QCOMPARE(form->chosenColor(), "#6366F1");
        QCOMPARE(form->colorCircles().size(), 8);
        form->nameField()->setText("  ");
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(form->isVisible());
        form->nameField()->setText(" Arisan ");
        form->descriptionField()->setText("   ");
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!groups->openForm());
        QCOMPARE(rows("SELECT name, color, description, sync_status FROM customer_groups WHERE id LIKE 'cg_%'"),
            QStringList({ "Arisan|#6366F1||pending" }));
        QCOMPARE(groups->groupRows().size(), 2);
        QCOMPARE(groups->groupRows().first().name, "Arisan");
        QCoreApplication::processEvents();
        ScreenshotFolder(*this).save(*m_window, QStringLiteral("customer-groups.png"));

        // Deleting asks first and clears exact matches only.
        m_nextAnswer = false;
        groups->deleteGroup(groups->groupRows().last());
        QCOMPARE(groups->groupRows().size(), 2);
        QCOMPARE(m_questions.last().title, "Hapus Grup?");
        QCOMPARE(m_questions.last().message, "Pelanggan dalam grup ini tidak akan terhapus, hanya pengelompokannya.");
        m_nextAnswer = true;
        groups->deleteGroup(groups->groupRows().last());
        QCOMPARE(groups->groupRows().size(), 1);
        // Only c1 loses its group. Customer c2 keeps '9', although the list filter would treat
        // that as the same group: deleting compares the stored text exactly.
        QCOMPARE(
            rows("SELECT id, group_id FROM customers ORDER BY id"), QStringList({ "c1|<null>", "c2|9", "c3|srv_90" }));

        // A failed delete leaves the group and says so in red.
        RefusedWrite refused(db(), "DELETE ON customer_groups");
        QVERIFY(refused.armed());
        groups->deleteGroup(groups->groupRows().first());
        QVERIFY(refused.lift());
        QCOMPARE(groups->groupRows().size(), 1);
        QCOMPARE(snackText(), CustomerGroupsTab::kDeleteFailed);

        // The list tab starts afresh and shows the new group's chip.
        QTest::mouseClick(modal.tabButton(0), Qt::LeftButton);
        QVERIFY(!modal.groupsTab());
        // Two chips are "Semua" and the one group left, read from the database when the tab was
        // rebuilt.
        QCOMPARE(modal.listTab()->chips().size(), 2);
        QCOMPARE(modal.listTab()->chips().last()->text(), "Arisan");

        // With no group at all the tab shows its empty state.
        exec("DELETE FROM customer_groups");
        QTest::mouseClick(modal.tabButton(1), Qt::LeftButton);
        QVERIFY(modal.groupsTab()->showsEmptyState());
    }

    // A refused group insert must be reported in the snack bar and must not leave a row in the
    // list that the database does not hold.
    void failedGroupWriteSaysSo()
    {
        CrmModal &modal = openModal();
        modal.showTab(1);
        CustomerGroupsTab *groups = modal.groupsTab();
        groups->showAddGroup();
        GroupFormDialog *form = groups->openForm();
        form->nameField()->setText("VIP");
        form->chooseColor("#EF4444");
        RefusedWrite refused(db(), "INSERT ON customer_groups");
        QVERIFY(refused.armed());
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(refused.lift());
        QCOMPARE(snackText(), CustomerGroupsTab::kWriteFailed);
        QVERIFY(groups->showsEmptyState());
    }

    // Opens the sheet on local sales, lets the cloud request fail, and expects the sheet to fill
    // from the local database. Later steps cover date limits, an empty cloud answer and resizing
    // by drag.
    void historyFallsBackToLocalSales()
    {
        exec("INSERT INTO customers (id, name, points, total_spent, visit_count) VALUES "
             "('srv_7', 'Budi', 120, 1250000, 9)");
        QVERIFY(db().execScript("BEGIN").isOk());
        // Sales are an hour apart from 2025-01-01 08:00 and alternate between the two id forms.
        // With the late sale, '7' has 106 and 'srv_7' has 105, so the 200 rows expected below can
        // be reached only by reading both.
        for (int i = 0; i < 210; ++i)
            QVERIFY(
                db().prepare("INSERT INTO transactions (id, orderId, orderNumber, grandTotal, items, createdAt, "
                             "customerId, status) VALUES (?, ?, ?, 15000, ?, ?, ?, 'completed')")
                    .bindAll(QStringLiteral("t%1").arg(i), QStringLiteral("o%1").arg(i),
                        QStringLiteral("A-%1").arg(i, 3, 10, QLatin1Char('0')),
                        QStringLiteral(R"([{"productName":"Nasi","quantity":2.0},{"productName":"Teh","quantity":1},)"
                                       R"({"productName":"Kopi","quantity":1}])"),
                        QDateTime(QDate(2025, 1, 1), QTime(8, 0)).addSecs(3600 * i).toString(Qt::ISODate),
                        i % 2 ? QStringLiteral("7") : QStringLiteral("srv_7"))
                    .exec()
                    .isOk());
        // Carries item text that is not JSON, which the sheet must survive, and a time close to
        // midnight, needed for the end-of-day check further down.
        exec("INSERT INTO transactions (id, orderId, orderNumber, grandTotal, items, createdAt, customerId, status) "
             "VALUES ('late', 'ol', 'B-LATE', 20000, 'rusak', '2026-12-01T23:30:00.000', '7', 'completed')");
        QVERIFY(db().execScript("COMMIT").isOk());
        // An error status sends the sheet to local sales. The answer stays in place for the date
        // changes below, so those are answered locally too.
        m_cloud->cloud().setAnswer("GET", "/transactions", Answer::json(500, "{}"));

        openModal();
        list().showHistory(list().customerRows().first());
        CustomerHistorySheet *sheet = list().openHistory();
        QVERIFY(sheet);
        // The first 50 rows are there before the event loop runs, so the sheet has something to
        // show while the cloud is asked. After the failed request the local read widens to 200 of
        // the 211 sales.
        QCOMPARE(sheet->saleRows().size(), 50);
        QCOMPARE(sheet->sheetCard()->fraction(), 0.75);
        // Waiting for an exact reload count makes the checks below see the result of this reload,
        // not of an earlier one. The count rises by one per date change.
        QTRY_COMPARE(sheet->reloadsDone(), 1);
        QCOMPARE(sheet->saleRows().size(), 200);
        QCOMPARE(sheet->saleRows().first().orderNumber, std::optional<QString>("B-LATE"));
        const QList<StandInCloud::Request> asked = m_cloud->cloud().requests("GET", "/transactions");
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().query.contains("customer_id=srv_7"));
        // With no dates picked, the cloud is asked for one month up to today. The local fallback
        // is not held to that range, since the rows just counted include sales from 2025.
        QVERIFY(asked.first().query.contains("date_from=2026-11-15"));
        QVERIFY(asked.first().query.contains("date_to=2026-12-15"));
        QCOMPARE(sheet->findChild<QLabel *>("countLabel")->text(), "200 transaksi");
        QStringList chips;
        for (QLabel *chip : sheet->findChildren<QLabel *>("statChipText"))
            chips << chip->toolTip();
        QCOMPARE(chips, QStringList({ "120 poin", "Rp 1.250.000", "9 kunjungan" }));
        QLabel *summary = sheet->findChildren<QLabel *>("itemSummaryLabel").last();
        // The first two items are spelled out and the rest counted: three items give "+1 lagi".
        // The quantity 2.0 is shown as 2. last() picks an ordinary sale, as the newest one has
        // unreadable items.
        QCOMPARE(summary->text(), "2× Nasi, 1× Teh +1 lagi");
        QCOMPARE(sheet->findChildren<QLabel *>("dateLabel").first()->text(), "01/12/2026  23:30");
        QCoreApplication::processEvents();
        ScreenshotFolder(*this).save(*m_window, QStringLiteral("customer-history.png"));

        // The same day as start and end keeps a sale at 23:30.
        m_nextDate = QDate(2026, 12, 1);
        sheet->pickStartDate();
        QTRY_COMPARE(sheet->reloadsDone(), 2);
        sheet->pickEndDate();
        QTRY_COMPARE(sheet->reloadsDone(), 3);
        QCOMPARE(sheet->findChild<QPushButton *>("startDateBox")->text(), "01/12/2026");
        QCOMPARE(sheet->saleRows().size(), 1);
        QCOMPARE(sheet->saleRows().first().orderNumber, std::optional<QString>("B-LATE"));
        // The end now lies before the start, 30 November against 1 December. The result is an
        // empty list with the wording for a chosen period, which differs from the wording used
        // without dates.
        sheet->setEndDate(QDate(2026, 11, 30));
        QTRY_COMPARE(sheet->reloadsDone(), 4);
        QVERIFY(sheet->saleRows().isEmpty());
        QCOMPARE(sheet->findChild<QLabel *>("salesEmptyLabel")->text(), "Tidak ada transaksi di periode ini");

        // A cloud answer replaces the list, even an empty one.
        m_cloud->cloud().setAnswer("GET", "/transactions", Answer::json(200, R"({"data":[]})"));
        sheet->clearDates();
        QTRY_COMPARE(sheet->reloadsDone(), 5);
        QVERIFY(sheet->saleRows().isEmpty());
        QCOMPARE(sheet->findChild<QLabel *>("salesEmptyLabel")->text(), "Belum ada transaksi");

        // Dragging resizes within bounds; a long drag down closes.
        sheet->dragBy(-1000);
        QCOMPARE(sheet->sheetCard()->fraction(), CustomerHistorySheet::kHighest);
        sheet->dragBy(2000);
        QTRY_VERIFY(!list().openHistory());
    }

    // The sheet lists what its records hand it, asks them with both id forms
    // and writes notes through them.
    void historyWorksOverItsRecords()
    {
        // Lives on this function's stack while the sheet keeps a pointer to it, so the sheet has
        // to be deleted before the function ends.
        FakeCustomerRecords records;
        records.sales = { { "A-2", 20000, R"([{"productName":"Teh","quantity":1}])", "2026-12-10T09:00:00.000" },
            { std::nullopt, 5000, "", "2026-11-01T09:00:00.000" } };
        records.notes = { { "cn_9", "7", "lama", "2026-12-01T09:00:00.000", "2026-12-01T09:00:00.000" },
            { "cn_8", "srv_8", "lain", "2026-12-02T09:00:00.000", "2026-12-02T09:00:00.000" } };
        m_cloud->cloud().setAnswer("GET", "/transactions", Answer::json(500, "{}"));
        CrmServices with = services();
        with.records = &records;
        CustomerRecord budi;
        budi.id = QStringLiteral("srv_7");
        budi.name = QStringLiteral("Budi");
        budi.points = 3;
        budi.totalSpent = 25000;
        budi.visitCount = 2;
        QPointer<CustomerHistorySheet> sheet
            = new CustomerHistorySheet(m_window.get(), with, budi, { records.sales.first() });
        sheet->open();
        QCOMPARE(sheet->saleRows().size(), 1);
        QTRY_COMPARE(sheet->reloadsDone(), 1);
        // No start, no end and a limit of 200: without chosen dates the fallback reads all
        // periods, up to the limit.
        QCOMPARE(records.calls.last(), "between - - 200");
        QCOMPARE(sheet->saleRows(), records.sales);
        QCOMPARE(sheet->findChildren<QLabel *>("orderNumberLabel").last()->text(), "-");
        QCOMPARE(sheet->findChildren<QLabel *>("totalLabel").first()->text(), "Rp 20.000");
        QStringList chips;
        for (QLabel *chip : sheet->findChildren<QLabel *>("statChipText"))
            chips << chip->toolTip();
        QCOMPARE(chips, QStringList({ "3 poin", "Rp 25.000", "2 kunjungan" }));

        sheet->selectTab(1);
        // The sheet works out the bare id from "srv_7" and asks for both. The note filed under "7"
        // is found that way, while the one for srv_8 stays out.
        QCOMPARE(records.calls.last(), "notes srv_7 7");
        QCOMPARE(sheet->noteRows(), QList<CustomerNoteRecord> { records.notes.first() });
        Clock::advance(1000);
        // Saving writes through the records, reads the notes again and asks for one push. The new
        // note is filed under the full id, srv_7, not the bare one.
        sheet->saveNote(QStringLiteral("baru"));
        QCOMPARE(records.notes.first().id, QStringLiteral("cn_%1").arg(Clock::currentMSecsSinceEpoch()));
        QCOMPARE(records.notes.first().customerId, "srv_7");
        QCOMPARE(sheet->noteRows().size(), 2);
        QCOMPARE(sheet->noteRows().first().content, "baru");
        QCOMPARE(m_pushes, 1);

        // A failed read shows no notes rather than old ones.
        records.failure = QStringLiteral("disk full");
        sheet->reloadNotes();
        QVERIFY(sheet->noteRows().isEmpty());
        // The window is the sheet's parent and outlives this function, so leaving the deletion to
        // cleanup() would keep the sheet alive after its records are gone.
        delete sheet.data();
        QTRY_VERIFY(m_window->findChildren<QivLoadingDialog *>().isEmpty());
    }

    // Follows a note from saving to deletion in the real database, then makes an insert and a read
    // fail. A push is requested after the save and after the delete, but not after the failed
    // insert.
    void notesAreKeptAndDeleted()
    {
        exec("INSERT INTO customers (id, name) VALUES ('srv_7', 'Budi')");
        // The first note is filed under the bare id and must be listed; the second is waiting for
        // deletion and must not be, so one row is expected.
        exec("INSERT INTO customer_notes (id, customerId, content, createdAt, updatedAt, sync_status) VALUES "
             "('cn_1', '7', 'lama', '2026-12-01T09:00:00.000', '2026-12-01T09:00:00.000', 'synced'), "
             "('cn_0', 'srv_7', 'hapus', '2026-12-02T09:00:00.000', '2026-12-02T09:00:00.000', 'pending_delete')");
        openModal();
        list().showHistory(list().customerRows().first());
        CustomerHistorySheet *sheet = list().openHistory();
        QTRY_COMPARE(sheet->reloadsDone(), 1);
        QTest::mouseClick(sheet->findChild<QPushButton *>("notesTab"), Qt::LeftButton);
        QCOMPARE(sheet->selectedTab(), 1);
        QCOMPARE(sheet->noteRows().size(), 1);
        QCOMPARE(sheet->findChild<QLabel *>("noteTimeLabel")->text(), "Diperbarui: 01/12/2026 09:00");

        // Moves the clock on by a second, which also moves the id built from it. The id is worked
        // out below after saving, when the clock still stands at the same instant.
        Clock::advance(1000);
        sheet->showAddNoteDialog();
        AddNoteDialog *dialog = sheet->openNoteDialog();
        QVERIFY(dialog);
        dialog->noteField()->setPlainText("   ");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        dialog->noteField()->setPlainText("  halo  ");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        const QString id = QStringLiteral("cn_%1").arg(Clock::currentMSecsSinceEpoch());
        QCOMPARE(rows("SELECT id, customerId, content, sync_status, retry_count FROM customer_notes WHERE content = "
                      "'halo'"),
            QStringList({ id + "|srv_7|halo|pending|0" }));
        QCOMPARE(m_pushes, 1);
        QCOMPARE(sheet->noteRows().size(), 2);
        QCOMPARE(sheet->noteRows().first().content, "halo");
        // The success notice uses the ask hook as well, so it is recorded in m_questions like a
        // real question.
        QCOMPARE(m_questions.last().title, "Berhasil");
        QCOMPARE(m_questions.last().message, "Catatan pelanggan berhasil disimpan.");
        QTRY_VERIFY(m_window->findChildren<QivLoadingDialog *>().isEmpty());

        // Deleting asks, marks the row and drops it from the list.
        m_nextAnswer = true;
        QTest::mouseClick(sheet->findChildren<QPushButton *>("deleteNoteButton").first(), Qt::LeftButton);
        QCOMPARE(m_questions.last().title, "Hapus Catatan?");
        QCOMPARE(m_questions.last().type, QivDialogType::error);
        // The row is kept and only marked, so the deletion can still be passed on by a later push;
        // the list leaves out rows with this status.
        QCOMPARE(
            rows("SELECT sync_status FROM customer_notes WHERE content = 'halo'"), QStringList({ "pending_delete" }));
        QCOMPARE(sheet->noteRows().size(), 1);
        QCOMPARE(m_pushes, 2);
        QCOMPARE(snackText(), "Catatan dihapus");

        // A failed insert closes the waiting card and says so.
        Clock::advance(1000);
        RefusedWrite refused(db(), "INSERT ON customer_notes");
        QVERIFY(refused.armed());
        sheet->saveNote(QStringLiteral("gagal"));
        QVERIFY(refused.lift());
        QCOMPARE(m_questions.last().type, QivDialogType::error);
        QCOMPARE(m_questions.last().title, "Gagal");
        QTRY_VERIFY(m_window->findChildren<QivLoadingDialog *>().isEmpty());
        // Still 2: the refused insert must not ask for a push, as there is nothing new to send.
        QCOMPARE(m_pushes, 2);

        // A failed read stops the spinner and shows the empty state.
        db().failStatementAt(0);
        sheet->reloadNotes();
        db().failStatementAt(-1);
        QVERIFY(!sheet->isLoadingNotes());
        QVERIFY(sheet->noteRows().isEmpty());
        QVERIFY(sheet->findChild<QWidget *>("notesEmpty")->isVisible());
    }
};

// The include that follows is needed because Q_OBJECT is used in a .cpp file: without the
// generated code the class's meta-object would be undefined at link time.
QIV_TEST_CLASS(TestCrmModal)
#include "tst_crm_modal.moc"
