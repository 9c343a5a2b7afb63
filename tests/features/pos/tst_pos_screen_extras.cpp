/*
 * Drives the point-of-sale screen end to end against a seeded catalogue and checks the cart that
 * results. Taps go in through the screen or its panes, the dialogs they raise are operated like a
 * cashier would, and the outcome is read back from the rig's current order, its notices and its
 * toasts. The tests share one fixture that is rebuilt for each of them, so a test adds its own
 * commission groups and promos on top of the common products and options. Dialogs disappear
 * through the event loop, so the checks retry until a closed one can no longer be found before
 * going on.
 */
#include "features/pos/pos_screen.h"
#include "features/pos/widgets/commission_employee_picker.h"
#include "features/pos/widgets/extras_option_tile.h"
#include "features/pos/widgets/extras_selection_dialog.h"
#include "features/pos/widgets/pos_snack_notice.h"
#include "features/pos/widgets/promo_picker_dialog.h"
#include "features/pos/widgets/toast_widget.h"
#include "store/database/local_database.h"
#include "support/extras_seed.h"
#include "support/live_loop.h"
#include "support/sample_catalogue.h"
#include "support/test_registry.h"
#include "support/ui/pos_screen_rig.h"
#include "ui/widgets/screenshot_scope.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Reduces a selection to its option ids, keeping order and repeats. An option taken three times is
// three entries, so besar plus three keju gives besar, keju, keju, keju, and comparing these lists
// checks both the choice and its count per unit.
QStringList extrasScreenIds(const QList<SelectedModifier> &selection)
{
    QStringList ids;
    for (const SelectedModifier &chosen : selection)
        ids << chosen.id;
    return ids;
}

} // namespace

// The options dialog "Detail Produk" and the commission employee of new lines.
class TestPosScreenExtras : public QObject
{
    Q_OBJECT

    std::unique_ptr<PosScreenRig> m_rig;

    // Opens the screen on the rig built by init(), at a size the screenshot test enlarges. Rows
    // that the screen should see from its start have to be seeded before this call.
    PosScreen &screen(int width = 1024, int height = 700)
    {
        return m_rig->open(m_rig->collaborators(), QSize(width, height));
    }

    // Builds a bare product with no modifier groups, which is what handleProductTap() is given
    // here. For mie the options dialog still appears, so the tap path finds the groups by itself.
    static Product product(const QString &id, const QString &name, double price)
    {
        Product product;
        product.id = id;
        product.name = name;
        product.price = price;
        return product;
    }

    // Gives mie with its modifier groups filled in, for tests that open the options dialog or add
    // a line without going through a product tap. It borrows the cart pane of the open screen, so
    // screen() must have been called first. The wait runs an event loop until the loading
    // coroutine has finished.
    Product mieWithGroups()
    {
        Product mie = product("mie", "Mie Goreng", 20000);
        mie.modifierGroups = QCoro::waitFor(PosScreenRig::cartPane(m_rig->screen()).loadModifierGroupsFor("mie"));
        return mie;
    }

private Q_SLOTS:
    // Builds a new rig and seeds it before a test opens the screen. Mie is linked to both option
    // groups and teh to none, so a tap on mie leads to the options dialog while a tap on teh goes
    // straight to the cart.
    void init()
    {
        m_rig = std::make_unique<PosScreenRig>(QStringLiteral("posextras"));
        SampleCatalogue catalogue(m_rig->database());
        catalogue.category("c1", "Makanan");
        catalogue.product("mie", "c1", "Mie Goreng", 20000);
        catalogue.product("teh", "c1", "Es Teh Manis", 15000);
        catalogue.extraGroupLink("mie", "ukuran");
        catalogue.extraGroupLink("mie", "topping");
        ExtrasSeed seed(m_rig->database());
        // The size group is single choice and required, the topping group below is multiple choice
        // and optional. That difference is why a new line starts with Kecil chosen but without
        // toppings, and why saving without a size is refused.
        seed.group("ukuran", "Ukuran", "single", true);
        seed.option("kecil", "ukuran", "Kecil", 0);
        seed.option("besar", "ukuran", "Besar", 5000);
        seed.group("topping", "Topping", "multiple", false);
        seed.option("keju", "topping", "Keju", 3000, "recipe");
        seed.option("telur", "topping", "Telur", 2000, "recipe");
        seed.option("sosis", "topping", "Sosis Sapi Panggang Jumbo", 4000, "recipe");
        // Stock of a recipe option is the raw material on hand divided by what one portion uses,
        // rounded down: keju 10 / 3 gives 3, sosis 60 / 10 gives 6. Telur starts at -3 with 1 per
        // portion, which covers the sold out badge with a negative count. Changing these amounts
        // changes the badge texts expected in newLineFromTheProductTap().
        seed.rawMaterial("rm-keju", 10);
        seed.rawMaterial("rm-telur", -3);
        seed.rawMaterial("rm-sosis", 60);
        seed.optionRecipe("keju", "rm-keju", 3);
        seed.optionRecipe("telur", "rm-telur", 1);
        seed.optionRecipe("sosis", "rm-sosis", 10);
    }

    // Drops the rig after each test, so that orders, dialogs and seeded rows do not carry over
    // into the next one.
    void cleanup() { m_rig.reset(); }

    // From the tap: the required size starts chosen, a second tap clears it
    // and "Simpan" names the group; toppings stop at the group's limit.
    void newLineFromTheProductTap()
    {
        PosScreen &pos = screen();
        // The screen has to know beforehand that mie has extras, since this set is what its state
        // offers for telling such products apart.
        QVERIFY(pos.state().productIdsWithExtras.contains("mie"));
        pos.handleProductTap(product("mie", "Mie Goreng", 20000), m_rig->productRow("mie"));
        ExtrasSelectionDialog *dialog = m_rig->extrasDialog();
        QVERIFY(dialog);
        QCOMPARE(extrasScreenIds(dialog->selection()), QStringList { "kecil" });
        QCOMPARE(dialog->tile(0, 0)->countText(), QString("x1"));
        QVERIFY(dialog->tile(0, 0)->isChosen());
        QCOMPARE(dialog->tile(0, 0)->priceText(), QString("-"));
        QCOMPARE(dialog->tile(0, 1)->priceText(), QString("+ Rp 5.000"));
        QCOMPARE(dialog->tile(1, 0)->badgeText(), QString("Sisa 3"));
        QCOMPARE(dialog->tile(1, 1)->badgeText(), QString("Habis (-3)"));
        QCOMPARE(dialog->tile(1, 2)->badgeText(), QString("Sisa 6"));
        // A new line starts at quantity 1, which is also its lowest value, so the minus button is
        // disabled.
        QVERIFY(!dialog->quantityMinus()->isEnabled());

        // Kecil is already at x1 and its group takes one option, so plus on it acts as a toggle
        // and empties the selection. The save that follows must leave the dialog open and the cart
        // empty, so the cashier can still correct the choice.
        QTest::mouseClick(dialog->tile(0, 0)->plusButton(), Qt::LeftButton);
        QVERIFY(dialog->selection().isEmpty());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(m_rig->snackNotices().contains("Pilih minimal 1 dari Ukuran"));
        QVERIFY(dialog->isVisible());
        QVERIFY(m_rig->orders().currentOrder()->items.isEmpty());

        // Clicks near the tile's corner, because the default position is the centre; this shows
        // that the tile itself reacts and not just its plus button.
        QTest::mouseClick(dialog->tile(0, 1), Qt::LeftButton, {}, QPoint(8, 8));
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(dialog->tile(1, 0)->plusButton(), Qt::LeftButton);
        // Three keju have filled the topping group, so this telur is refused and the selection
        // keeps its four entries. Taking one keju away below makes room, and the same tap then
        // succeeds even though telur is shown as sold out: the badge informs and does not block.
        QTest::mouseClick(dialog->tile(1, 1)->plusButton(), Qt::LeftButton);
        QCOMPARE(extrasScreenIds(dialog->selection()), (QStringList { "besar", "keju", "keju", "keju" }));
        QTest::mouseClick(dialog->tile(1, 0)->minusButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->tile(1, 1)->plusButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->quantityPlus(), Qt::LeftButton);
        QCOMPARE(dialog->quantityText(), QString("2"));
        // Tile counts are multiplied by the line quantity. With quantity 2, two keju per unit show
        // as x4 and one telur per unit as x2.
        QCOMPARE(dialog->tile(1, 0)->countText(), QString("x4"));
        QCOMPARE(dialog->tile(1, 1)->countText(), QString("x2"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

        QTRY_VERIFY(!PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog"));
        QCOMPARE(m_rig->orders().currentOrder()->items.size(), 1);
        const OrderItem &added = m_rig->orders().currentOrder()->items.constFirst();
        // The stored modifiers are per unit and are not doubled by the quantity of 2. The product
        // price stays at the base 20000 too, so the extra charges live in the modifiers and must
        // not be added into it.
        QCOMPARE(extrasScreenIds(added.modifiers), (QStringList { "besar", "keju", "keju", "telur" }));
        QCOMPARE(added.quantity, 2.0);
        QCOMPARE(added.notes, std::optional<QString>(QString("")));
        QCOMPARE(added.product.price, 20000.0);
    }

    // As on a till, every tap arrives inside the running event loop, where
    // the options dialog's own deletion runs before anything queued after
    // it: "Simpan" still adds the line, and the commission picker after it
    // (which deletes itself too) still stores its employee.
    void savedFromARunningLoopReachesTheCart()
    {
        // Seeds the group before the screen opens and ties it to mie, so saving the options leads
        // on to the commission picker.
        ExtrasSeed(m_rig->database())
            .commissionGroup(5, "Pelayan", "percentage", 10, false, R"([{"id": "mie"}])",
                R"([{"id": 1, "name": "Ana", "role": "barista"}])");
        PosScreen &pos = screen();
        const Product mie = product("mie", "Mie Goreng", 20000);
        // The first callable performs the tap inside the loop and the second tells when its effect
        // has arrived. The dialog may not exist yet when the condition is evaluated, so it is
        // looked up before its visibility is read.
        QVERIFY(LiveLoop::run([&] { pos.handleProductTap(mie, m_rig->productRow("mie")); },
            [&] {
                return PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")
                    && PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")->isVisible();
            }));
        // A QPointer turns null when its object is destroyed, which lets the test confirm further
        // down that the saved dialog was really deleted and not just hidden.
        QPointer<ExtrasSelectionDialog> dialog
            = PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog");
        QVERIFY(LiveLoop::run(
            [&] {
                QTest::mouseClick(dialog->tile(0, 1)->plusButton(), Qt::LeftButton);
                QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
            },
            [&] {
                // Both results are awaited together: the line in the cart and the picker that
                // follows it. Waiting for the line alone could end the step before the picker
                // exists.
                return m_rig->cartLine("mie") != nullptr
                    && PosScreenRig::dialogNamed<QDialog>(pos, "commissionPickerDialog");
            }));
        QVERIFY(extrasScreenIds(m_rig->cartLine("mie")->modifiers).contains("besar"));
        QTRY_VERIFY(dialog.isNull());

        CommissionEmployeePicker *picker = m_rig->commissionPicker();
        QVERIFY(picker);
        QVERIFY(LiveLoop::run(
            [&] {
                QTest::mouseClick(picker->employeeTiles().at(0), Qt::LeftButton);
                QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
            },
            [&] { return m_rig->cartLine("mie")->commissionUserId.has_value(); }));
        QCOMPARE(m_rig->cartLine("mie")->commissionUserName, std::optional<QString>("Ana"));
        QTRY_VERIFY(!PosScreenRig::dialogNamed<QDialog>(pos, "commissionPickerDialog"));
    }

    // An order waiting for void approval still lets the options dialog open and refuses at the
    // save. The dialog stays up with an amber notice, and closing it leaves the order empty.
    void lockedOrderRefusesTheSave()
    {
        PosScreen &pos = screen();
        m_rig->orders().markCurrentOrderVoidApprovalPending();
        // Opens the dialog directly on the cart pane with no existing line, so a save would add
        // one. The text passed last is expected to prefill the notes field.
        PosScreenRig::cartPane(pos).showExtrasSelectionDialog(mieWithGroups(), std::nullopt, "Gratis Poin");
        ExtrasSelectionDialog *dialog = m_rig->extrasDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->notesField()->toPlainText(), QString("Gratis Poin"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(m_rig->snackNotices().contains("Order sedang menunggu Approval Void, tidak bisa ditambah."));
        const QList<PosSnackNotice *> notices = pos.window()->findChildren<PosSnackNotice *>();
        // Takes the last notice among the window's children as the one just raised and checks its
        // colour, since the text check above does not tell a warning from another kind of notice.
        QCOMPARE(notices.constLast()->background(), PosSnackNotice::amber());
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog"));
        QVERIFY(m_rig->orders().currentOrder()->items.isEmpty());
    }

    // A tap on a line edits it in place with exactly its options; its
    // commission and package stay. A sent line cannot go below its quantity.
    void editingALine()
    {
        PosScreen &pos = screen();
        const Product mie = mieWithGroups();
        // The line starts with Besar and a note, both of which the dialog must show again. The
        // second product added below proves that the edit replaces the tapped line without adding
        // one or touching the count of two.
        m_rig->orders().addItemWithModifiers(mie, { SelectedModifier { "besar", "Besar", 5000 } }, QString("pedas"), 1);
        m_rig->orders().addItem(product("teh", "Es Teh Manis", 15000));
        OrderItem first = m_rig->orders().currentOrder()->items.constFirst();
        m_rig->orders().setItemCommission(first.id, 3, QString("Dapur"), 7, QString("Ana"), 500, 500, QString("fixed"));
        m_rig->orders().setItemPackageInfo(first.id, 1000, QString("pk"), QString("Paket"));
        // Reads the line again because first is a copy taken before the commission and package
        // were set. Tapping with the old copy would hand the dialog a line without them.
        first = m_rig->orders().currentOrder()->items.constFirst();
        PosScreenRig::cartPane(pos).onLineTapped(first);
        ExtrasSelectionDialog *dialog = m_rig->extrasDialog();
        QVERIFY(dialog);
        QCOMPARE(extrasScreenIds(dialog->selection()), QStringList { "besar" });
        QCOMPARE(dialog->notesField()->toPlainText(), QString("pedas"));
        QTest::mouseClick(dialog->tile(1, 2)->plusButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog"));
        QCOMPARE(m_rig->orders().currentOrder()->items.size(), 2);
        const OrderItem edited = m_rig->orders().currentOrder()->items.constFirst();
        // The same id shows that the line was updated and not removed and added again. Commission
        // and package must survive the change of options, and no commission picker may open, since
        // the employee was settled when the line was new.
        QCOMPARE(edited.id, first.id);
        QCOMPARE(extrasScreenIds(edited.modifiers), (QStringList { "besar", "sosis" }));
        QCOMPARE(edited.commissionUserId, std::optional<qint64>(7));
        QCOMPARE(edited.packageInstanceId, std::optional<QString>("pk"));
        QCOMPARE(edited.packageDiscountShare, std::optional<double>(1000));
        QVERIFY(!PosScreenRig::dialogNamed<QDialog>(pos, "commissionPickerDialog"));

        // Works on a copy of the order and puts it back as a recalled one in batch 2, which makes
        // its first line count as already sent. Its quantity of 2 becomes the lower limit, so the
        // minus button starts disabled at 2, opens at 3 and is disabled again on the way back to
        // 2.
        Order recalled = *m_rig->orders().currentOrder();
        recalled.wasRecalled = true;
        recalled.currentBatch = 2;
        recalled.items[0].quantity = 2;
        m_rig->orders().setCurrentOrderForTesting(recalled);
        PosScreenRig::cartPane(pos).onLineTapped(recalled.items.at(0));
        dialog = m_rig->extrasDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->quantityText(), QString("2"));
        QVERIFY(!dialog->quantityMinus()->isEnabled());
        QTest::mouseClick(dialog->quantityPlus(), Qt::LeftButton);
        QVERIFY(dialog->quantityMinus()->isEnabled());
        QTest::mouseClick(dialog->quantityMinus(), Qt::LeftButton);
        QCOMPARE(dialog->quantityText(), QString("2"));
        QVERIFY(!dialog->quantityMinus()->isEnabled());
        dialog->reject();
        QTRY_VERIFY(!PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog"));
    }

    // Goes through the three ways an optional commission can be settled: a product without
    // options, one that passes through the options dialog first, and a skipped pick.
    void chosenEmployeeIsStored()
    {
        ExtrasSeed(m_rig->database())
            .commissionGroup(5, "Pelayan", "percentage", 10, false, R"([{"id": "teh"}, {"id": "mie"}])",
                R"([{"id": 1, "name": "Ana", "role": "barista"}, {"id": 2, "name": "Budi"}])");
        PosScreen &pos = screen();
        pos.handleProductTap(product("teh", "Es Teh Manis", 15000), m_rig->productRow("teh"));
        CommissionEmployeePicker *picker = m_rig->commissionPicker();
        QVERIFY(picker);
        QCOMPARE(picker->offers().size(), 2);
        QVERIFY(picker->skipButton());
        // Saving needs a choice first; with a group that is not mandatory, the skip button is the
        // way to go on without one.
        QVERIFY(!picker->saveButton()->isEnabled());
        QTest::mouseClick(picker->employeeTiles().at(1), Qt::LeftButton);
        QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!PosScreenRig::dialogNamed<QDialog>(pos, "commissionPickerDialog"));
        const OrderItem *teh = m_rig->cartLine("teh");
        QVERIFY(teh);
        QCOMPARE(teh->commissionUserId, std::optional<qint64>(2));
        QCOMPARE(teh->commissionUserName, std::optional<QString>("Budi"));
        QCOMPARE(teh->commissionGroupId, std::optional<qint64>(5));
        QCOMPARE(teh->commissionGroupName, std::optional<QString>("Pelayan"));
        // The amount is worked out from the 10 percent rate when the employee is stored: 15000 *
        // 10 / 100 = 1500. The rate and its type are kept next to it.
        QCOMPARE(teh->commissionAmount, std::optional<double>(1500));
        QCOMPARE(teh->commissionValue, std::optional<double>(10));
        QCOMPARE(teh->commissionValueType, std::optional<QString>("percentage"));

        // After the options dialog: on the unit price alone, not the options.
        pos.handleProductTap(product("mie", "Mie Goreng", 20000), m_rig->productRow("mie"));
        ExtrasSelectionDialog *dialog = m_rig->extrasDialog();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->tile(0, 1)->plusButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        picker = m_rig->commissionPicker();
        QVERIFY(picker);
        QTest::mouseClick(picker->employeeTiles().at(0), Qt::LeftButton);
        QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!PosScreenRig::dialogNamed<QDialog>(pos, "commissionPickerDialog"));
        // 20000 * 10 / 100 = 2000. Had the 5000 for Besar been counted, the amount would be 2500.
        QCOMPARE(m_rig->cartLine("mie")->commissionAmount, std::optional<double>(2000));

        // Skipped when not mandatory: the line stays without commission.
        pos.handleProductTap(product("mie", "Mie Goreng", 20000), m_rig->productRow("mie"));
        dialog = m_rig->extrasDialog();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        picker = m_rig->commissionPicker();
        QVERIFY(picker);
        QTest::mouseClick(picker->skipButton(), Qt::LeftButton);
        QTRY_VERIFY(!PosScreenRig::dialogNamed<QDialog>(pos, "commissionPickerDialog"));
        // The second mie keeps the default Kecil while the first has Besar, so the two do not
        // merge and the cart holds three lines. That makes the last line the one whose commission
        // was skipped.
        QCOMPARE(m_rig->orders().currentOrder()->items.size(), 3);
        QVERIFY(!m_rig->orders().currentOrder()->items.constLast().commissionUserId);
    }

    // A mandatory pick cannot be dismissed; when it ends without a choice the
    // units just added go again: a raised line drops back, a new line goes.
    void mandatorySkip()
    {
        ExtrasSeed(m_rig->database())
            .commissionGroup(6, "Wajib", "fixed", 1000, true, R"([{"id": "teh"}])", R"([{"id": 1, "name": "Ana"}])");
        PosScreen &pos = screen();
        // Adding through the order store opens no picker, so this line stands at quantity 1 with
        // no pick pending. The tap below then raises that same line to 2 before the employee is
        // asked for.
        m_rig->orders().addItem(product("teh", "Es Teh Manis", 15000));
        const QString tehLine = m_rig->orders().currentOrder()->items.constFirst().id;

        pos.handleProductTap(product("teh", "Es Teh Manis", 15000), m_rig->productRow("teh"));
        CommissionEmployeePicker *picker = m_rig->commissionPicker();
        QVERIFY(picker);
        QCOMPARE(m_rig->cartLine("teh")->quantity, 2.0);
        QVERIFY(!picker->skipButton());
        QVERIFY(!picker->closeButton()->isEnabled());
        QPointer<QDialog> dialog = PosScreenRig::dialogNamed<QDialog>(pos, "commissionPickerDialog");
        // Tries a click near the dialog's corner and then Escape, which a plain QDialog treats as
        // a rejection. The short wait gives a wrongly accepted close time to take effect before
        // the dialog is checked.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(dialog && dialog->isVisible());

        // Ends the dialog from code, since the user's ways out are blocked. One unit is taken
        // back, 2 to 1, and the line keeps its id, so the earlier unit is untouched.
        dialog->done(QDialog::Rejected);
        QTRY_VERIFY(!PosScreenRig::dialogNamed<QDialog>(pos, "commissionPickerDialog"));
        QCOMPARE(m_rig->orders().currentOrder()->items.size(), 1);
        QCOMPARE(m_rig->cartLine("teh")->id, tehLine);
        QCOMPARE(m_rig->cartLine("teh")->quantity, 1.0);
        QVERIFY(m_rig->snackNotices().contains(
            QString::fromUtf8("Produk \"Es Teh Manis\" dibatalkan — wajib pilih karyawan komisi.")));

        m_rig->orders().removeItem(tehLine);
        // With the old line removed the same tap creates a new one at quantity 1. Taking back that
        // unit leaves nothing, so the line itself has to go and the order ends up empty.
        pos.handleProductTap(product("teh", "Es Teh Manis", 15000), m_rig->productRow("teh"));
        picker = m_rig->commissionPicker();
        QVERIFY(picker);
        QCOMPARE(m_rig->orders().currentOrder()->items.size(), 1);
        PosScreenRig::dialogNamed<QDialog>(pos, "commissionPickerDialog")->done(QDialog::Rejected);
        QTRY_VERIFY(!PosScreenRig::dialogNamed<QDialog>(pos, "commissionPickerDialog"));
        QVERIFY(m_rig->orders().currentOrder()->items.isEmpty());
    }

    // Follows the promo picker from its empty state through choosing, applying and removing a
    // promo, on an order worth 15000. The amounts in the card texts below depend on that total.
    void promoPicker()
    {
        PosScreen &pos = screen();
        m_rig->orders().addItem(product("teh", "Es Teh Manis", 15000));
        PosScreenRig::orderSetupPane(pos).choosePromoMenu("promo");
        QTRY_VERIFY(PosScreenRig::dialogNamed<PromoPickerDialog>(pos, "promoPickerDialog"));
        QVERIFY(PosScreenRig::dialogNamed<PromoPickerDialog>(pos, "promoPickerDialog")->showsEmptyState());
        PosScreenRig::dialogNamed<PromoPickerDialog>(pos, "promoPickerDialog")->reject();
        QTRY_VERIFY(!PosScreenRig::dialogNamed<PromoPickerDialog>(pos, "promoPickerDialog"));

        // The promos are added while the screen is open, so the second opening of the picker has
        // to load them afresh and not reuse the empty list.
        ExtrasSeed seed(m_rig->database());
        seed.promo("p1", "Akhir Tahun", "percent", 10, 0, "per_transaksi");
        seed.promo("p2", "Diskon Besar", "nominal", 5000, 50000, "per_transaksi");
        seed.promo("p3", "Teh Hemat", "nominal", 20000, 0, "per_produk", R"(["teh"])");
        PosScreenRig::orderSetupPane(pos).choosePromoMenu("promo");
        QTRY_VERIFY(PosScreenRig::dialogNamed<PromoPickerDialog>(pos, "promoPickerDialog"));
        PromoPickerDialog *dialog = PosScreenRig::dialogNamed<PromoPickerDialog>(pos, "promoPickerDialog");
        QCOMPARE(dialog->promos().size(), 3);
        QVERIFY(!dialog->removeButton());
        QVERIFY(!dialog->useButton()->isEnabled());
        // The estimate for the percentage promo is 15000 * 10 / 100 = 1500.
        QVERIFY(dialog->cardTexts(0).contains(QString::fromUtf8("Hemat 10% OFF ≈ Rp 1.500")));
        QVERIFY(dialog->cardTexts(0).contains("TRANSAKSI"));
        QVERIFY(dialog->cardTexts(1).contains("Min. order Rp 50.000"));
        // The order of 15000 is below this promo's minimum of 50000, so tapping its card must
        // select nothing.
        dialog->tapCard(1);
        QVERIFY(!dialog->selectedId());
        // The saving shown is the one applied: capped at the line's 15,000.
        QVERIFY(dialog->cardTexts(2).contains(QString::fromUtf8("Hemat -Rp 20.000 ≈ Rp 15.000")));
        QVERIFY(dialog->cardTexts(2).contains("Berlaku untuk: Es Teh Manis"));
        QVERIFY(dialog->cardTexts(2).contains("PRODUK"));
        dialog->tapCard(2);
        QCOMPARE(dialog->selectedId(), std::optional<QString>("p3"));
        QTest::mouseClick(dialog->useButton(), Qt::LeftButton);
        QTRY_VERIFY(!PosScreenRig::dialogNamed<PromoPickerDialog>(pos, "promoPickerDialog"));
        QCOMPARE(m_rig->orders().currentOrder()->promoId, std::optional<QString>("p3"));
        QCOMPARE(m_rig->orders().currentOrder()->promoName, std::optional<QString>("(Prod) Teh Hemat"));
        // The nominal 20000 is limited to the 15000 of the teh line, so the order cannot fall
        // below zero. The stored name also carries the product prefix, which the seeded name does
        // not have.
        QCOMPARE(m_rig->orders().currentOrder()->discountAmount, 15000.0);
        QStringList toasts;
        for (const ToastWidget *toast : pos.window()->findChildren<ToastWidget *>())
            toasts << toast->message();
        QVERIFY(toasts.contains("Promo \"(Prod) Teh Hemat\" diterapkan!"));

        PosScreenRig::orderSetupPane(pos).choosePromoMenu("promo");
        QTRY_VERIFY(PosScreenRig::dialogNamed<PromoPickerDialog>(pos, "promoPickerDialog"));
        dialog = PosScreenRig::dialogNamed<PromoPickerDialog>(pos, "promoPickerDialog");
        // Opened again, the picker starts on the promo in use and now offers a remove button,
        // which was absent while the order had none.
        QCOMPARE(dialog->selectedId(), std::optional<QString>("p3"));
        QVERIFY(dialog->removeButton());
        QTest::mouseClick(dialog->removeButton(), Qt::LeftButton);
        QTRY_VERIFY(!PosScreenRig::dialogNamed<PromoPickerDialog>(pos, "promoPickerDialog"));
        QVERIFY(!m_rig->orders().currentOrder()->promoId);
        toasts.clear();
        // Collects the messages again because the removal raises a new toast. An earlier toast may
        // still be on screen, so the check looks for the message among them and does not compare
        // the whole list.
        for (const ToastWidget *toast : pos.window()->findChildren<ToastWidget *>())
            toasts << toast->message();
        QVERIFY(toasts.contains("Promo dihapus"));
    }

    // Saves pictures of the three dialogs for viewing; it compares no pixels and is skipped unless
    // screenshots are switched on.
    void screenshot()
    {
        ScreenshotScope scope;
        if (!scope.enabled())
            QSKIP("QIV_UI_SCREENSHOTS is not set");
        PosScreen &pos = screen(1280, 760);
        pos.handleProductTap(product("mie", "Mie Goreng", 20000), m_rig->productRow("mie"));
        ExtrasSelectionDialog *dialog = m_rig->extrasDialog();
        QVERIFY(dialog);
        // Calls the dialog's own methods in place of clicks to reach a telling state: two keju per
        // unit and a line quantity of 2.
        dialog->updateModQty(1, 0, 1);
        dialog->updateModQty(1, 0, 1);
        dialog->stepQuantity(1);
        // Lets the event loop run for a moment so that the dialog is laid out and painted before
        // the picture is taken. The same pause precedes the other two pictures.
        QTest::qWait(300);
        QVERIFY(scope.save(pos.window(), "pos_extras_dialog"));
        dialog->reject();
        QTRY_VERIFY(!PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog"));

        ExtrasSeed seed(m_rig->database());
        seed.commissionGroup(7, "Pelayan", "fixed", 1000, true, R"([{"id": "teh"}])",
            R"([{"id": 1, "name": "Ana", "role": "barista"}, {"id": 2, "name": "Budi"}, {"id": 3, "name": "Citra"}])");
        seed.promo("p1", "Akhir Tahun", "percent", 10, 0, "per_transaksi");
        seed.promo("p2", "Diskon Besar", "nominal", 5000, 50000, "per_transaksi");
        seed.promo("p3", "Teh Hemat", "nominal", 20000, 0, "per_produk", R"(["teh"])");
        // The mie dialog was rejected, so teh is the only line in the cart. Its commission is
        // mandatory here, which means an employee must be picked and saved before the promo picker
        // can be shown.
        pos.handleProductTap(product("teh", "Es Teh Manis", 15000), m_rig->productRow("teh"));
        CommissionEmployeePicker *picker = m_rig->commissionPicker();
        QVERIFY(picker);
        picker->selectOffer(0);
        QTest::qWait(300);
        QVERIFY(scope.save(pos.window(), "pos_commission_picker"));
        QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!PosScreenRig::dialogNamed<QDialog>(pos, "commissionPickerDialog"));
        PosScreenRig::orderSetupPane(pos).choosePromoMenu("promo");
        QTRY_VERIFY(PosScreenRig::dialogNamed<PromoPickerDialog>(pos, "promoPickerDialog"));
        PosScreenRig::dialogNamed<PromoPickerDialog>(pos, "promoPickerDialog")->tapCard(0);
        QTest::qWait(300);
        QVERIFY(scope.save(pos.window(), "pos_promo_picker"));
        PosScreenRig::dialogNamed<PromoPickerDialog>(pos, "promoPickerDialog")->reject();
    }
};

// Registers the class with the test runner. The moc output is included below because a Q_OBJECT
// class defined in a source file needs its generated code in the same translation unit.
QIV_TEST_CLASS(TestPosScreenExtras)
#include "tst_pos_screen_extras.moc"
