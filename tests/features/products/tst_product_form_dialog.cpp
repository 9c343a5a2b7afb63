#include "catalogue_screen_rig.h"
#include "features/products/product_form_dialog.h"
#include "features/products/raw_material_picker_dialog.h"
#include "features/products/saving_dialog.h"
#include "store/database/local_database.h"
#include "support/database_stores.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/app_look_scope.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

// The upload answer that init installs. With it a saved product ends as synced; a test that needs
// another outcome sets its own answer.
const QByteArray kUploadAccepted = "{\"results\":[{\"status\":\"success\"}]}";

} // namespace

class TestProductFormDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CatalogueScreenRig> m_rig;
    // Counts the calls of the form's saved callback. Reset in init, because one test object serves
    // all tests.
    int m_saved = 0;

    // Without a product the form creates one, otherwise it edits the given record. Callers keep
    // the result in a QPointer, since the form destroys itself on closing and a plain pointer
    // would dangle.
    ProductFormDialog *open(const std::optional<ProductRecord> &product, CatalogueServices services)
    {
        showProductFormDialog(
            &m_rig->window(), [this] { ++m_saved; }, product, services);
        return m_rig->window().findChild<ProductFormDialog *>();
    }
    ProductFormDialog *open(const std::optional<ProductRecord> &product = std::nullopt)
    {
        return open(product, m_rig->services());
    }

    // Reads the product through the records class and not by SQL, so an edit starts from the same
    // kind of record that class delivers. An unknown id or a failed read gives an empty record,
    // not an error.
    ProductRecord storedProduct(const QString &id)
    {
        Result<QList<ProductRecord>> products = OwnedCatalogueRecords(m_rig->database()).products();
        for (const ProductRecord &product : products.valueOr({})) {
            if (product.id == id)
                return product;
        }
        return {};
    }

    static QLineEdit *field(ProductFormDialog *form, const char *name)
    {
        return form->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    // Names the missing button when the lookup fails. That failure ends only this helper, so the
    // calling test still goes on to its next line.
    static void press(QWidget *parent, const QString &name)
    {
        auto *button = parent->findChild<QPushButton *>(name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Picks `material` (its position in the picker) with `quantity`.
    void addMaterial(ProductFormDialog *form, int material, const QString &quantity)
    {
        press(form, u"recipeAdd"_s);
        RawMaterialPickerDialog *picker = nullptr;
        // The assignment sits inside the condition because the macro evaluates it again on each
        // try, until the picker has appeared.
        QTRY_VERIFY((picker = m_rig->window().findChild<RawMaterialPickerDialog *>()) != nullptr);
        auto *choice = picker->findChild<QComboBox *>(u"pickerMaterial"_s);
        QVERIFY(choice);
        choice->setCurrentIndex(material);
        // Setting the index in code does not emit activated, which Qt reserves for a choice by the
        // user. It is emitted by hand so that the picker reacts as to a real choice.
        Q_EMIT choice->activated(material);
        picker->findChild<QLineEdit *>(u"pickerQuantity"_s)->setText(quantity);
        press(picker, u"pickerAdd"_s);
        // The next picker is found by type, so this one has to be gone first.
        QTRY_VERIFY(!m_rig->window().findChild<RawMaterialPickerDialog *>());
    }

    // The null check comes first because a closed form may already have been deleted.
    bool isOpen(const QPointer<ProductFormDialog> &form) const { return form && form->isVisible(); }

private Q_SLOTS:
    void init()
    {
        m_rig = std::make_unique<CatalogueScreenRig>();
        QVERIFY(m_rig->isReady());
        m_rig->cloud().setAnswer("POST", u"/sync/upload"_s, StandInCloud::Answer::json(200, kUploadAccepted));
        m_saved = 0;
    }
    void cleanup() { m_rig.reset(); }

    void newRecipeProductIsSavedWhole()
    {
        // Twice the width of its height and larger than what is kept, to show the scaling: 2000 is
        // reduced to 1280, a factor of 0.64, and 1000 becomes 640.
        const QString source = m_rig->filePath(u"camera.png"_s);
        CatalogueScreenRig::writePicture(source, QSize(2000, 1000));
        m_rig->chosenImage = source;
        QPointer<ProductFormDialog> form = open();
        QVERIFY(form);
        QCOMPARE(form->findChild<QLabel *>(u"productFormTitle"_s)->text(), u"Buat Produk Baru"_s);
        QCOMPARE(form->findChild<QPushButton *>(u"productFormSave"_s)->text(), u"Simpan Menu Baru"_s);
        QCOMPARE(field(form, "productStock")->text(), u"0"_s);
        press(form, u"productPhoto"_s);
        QVERIFY(form->photoPath());
        // The picture is stored as a copy in the documents folder, named after the rig's fixed
        // clock and with the ending jpg, though the chosen file was a png.
        QCOMPARE(*form->photoPath(),
            m_rig->documents() + u"/prod_"_s + QString::number(CatalogueScreenRig::kNow.toMSecsSinceEpoch())
                + u".jpg"_s);
        QImage stored(*form->photoPath());
        QCOMPARE(stored.size(), QSize(1280, 640));
        CatalogueScreenRig::settle();
        ScreenshotFolder(*this).save(m_rig->window(), u"product_form_info.png"_s);

        field(form, "productName")->setText(u"  Kopi  "_s);
        field(form, "productPrice")->setText(u"18000"_s);
        press(form, u"productFormTab1"_s);
        press(form, u"modeCard_recipe"_s);
        QVERIFY(form->findChild<QLabel *>(u"recipeEmpty"_s));
        // Position 0 is Gula and position 1 is Susu, as the recipe rows checked below confirm.
        addMaterial(form, 0, u"20"_s);
        addMaterial(form, 1, u"10"_s);
        QCOMPARE(form->recipe().size(), 2);
        QCOMPARE(form->findChildren<QLabel *>(u"recipeDose"_s).constLast()->text(), u"Takaran: 10 ml"_s);
        // Gula by its costPrice, Susu by its cost: 20 × 100 + 10 × 100.
        QCOMPARE(field(form, "productCost")->text(), u"3.000"_s);
        CatalogueScreenRig::settle();
        ScreenshotFolder(*this).save(m_rig->window(), u"product_form_stock.png"_s);
        press(form, u"productFormTab2"_s);
        CatalogueScreenRig::settle();
        ScreenshotFolder(*this).save(m_rig->window(), u"product_form_extras.png"_s);

        // Copied now, because the form no longer exists when the queue is checked.
        const QString photo = *form->photoPath();
        press(form, u"productFormSave"_s);
        QTRY_VERIFY(!form);
        QCOMPARE(m_saved, 1);
        // The notice repeats the name as typed, with its spaces, while the row below holds it
        // trimmed.
        QCOMPARE(m_rig->notice(), u"\u2705 Menu   Kopi   berhasil disimpan!"_s);
        QCOMPARE(m_rig->noticeType(), std::optional(QivDialogType::success));
        const QString id = u"p_"_s + QString::number(CatalogueScreenRig::kNow.toMSecsSinceEpoch());
        // The sync id equals the product id, and the category is c1 although the test never chose
        // one.
        QCOMPARE(m_rig->rows("SELECT id, name, price, costPrice, categoryId, trackingMode, isAvailable, sync_id "
                             "FROM products"),
            QStringList { id + u"|Kopi|18000.0|3000.0|c1|recipe|1|"_s + id });
        // A recipe line's id is made of the product id and the material id, so a product can hold
        // only one line for each material.
        QCOMPARE(m_rig->rows("SELECT id, quantityUsed, unit FROM product_raw_materials ORDER BY id"),
            (QStringList { u"prm_%1_gula|20.0|gr"_s.arg(id), u"prm_%1_susu|10.0|ml"_s.arg(id) }));
        // The photo stays pending in its own queue: the upload checked next carries the product
        // with its recipe and does not settle the file.
        QCOMPARE(m_rig->rows("SELECT related_id, related_type, file_path, sync_status FROM sync_queue_files"),
            QStringList { id + u"|product|"_s + photo + u"|pending"_s });

        // The form waited for the immediate upload, which the cloud took.
        const QList<StandInCloud::Request> uploads = m_rig->cloud().requests("POST", u"/sync/upload"_s);
        QCOMPARE(uploads.size(), 1);
        const QJsonObject item = QJsonDocument::fromJson(uploads.constFirst().body)["items"][0].toObject();
        QCOMPARE(item["type"].toString(), u"product"_s);
        QCOMPARE(item["name"].toString(), u"Kopi"_s);
        QCOMPARE(item["raw_materials"].toArray().size(), 2);
        // The accepted answer was applied to the row, which would otherwise still be pending.
        QCOMPARE(m_rig->rows("SELECT sync_status FROM products"), QStringList { u"synced"_s });
    }

    // Under the application's look every side tab shows its whole label,
    // chosen (bold) or not.
    void sideTabsShowTheirWholeLabels()
    {
        AppLookScope look;
        QPointer<ProductFormDialog> form = open();
        QVERIFY(form);
        // The outer loop chooses each tab in turn and the inner one measures all three, because
        // choosing a tab changes which label is bold and so how much room it needs.
        for (int i = 0; i < 3; ++i) {
            const QString name = u"productFormTab%1"_s.arg(i);
            press(form, name);
            CatalogueScreenRig::settle();
            for (int j = 0; j < 3; ++j) {
                auto *tab = form->findChild<QPushButton *>(u"productFormTab%1"_s.arg(j));
                QVERIFY2(tab->sizeHint().width() <= tab->width(),
                    qPrintable(u"%1 needs %2 of %3"_s.arg(tab->text()).arg(tab->sizeHint().width()).arg(tab->width())));
            }
        }
        ScreenshotFolder(*this).save(m_rig->window(), u"product_form_tabs_app_look.png"_s);
    }

    void aSilentCloudStillClosesTheForm()
    {
        // Replaces the accepting answer from init with one that never comes.
        m_rig->cloud().setAnswer("POST", u"/sync/upload"_s, StandInCloud::Answer::never());
        CatalogueServices services = m_rig->services();
        // Shortens the form's wait for the cloud to 200 ms, so the test does not sit through the
        // regular one.
        services.pushWait = std::chrono::milliseconds(200);
        QPointer<ProductFormDialog> form = open(std::nullopt, services);
        field(form, "productName")->setText(u"Teh"_s);
        field(form, "productPrice")->setText(u"5000"_s);
        press(form, u"productFormSave"_s);
        QTRY_VERIFY(!form);
        QCOMPARE(m_saved, 1);
        // The upload goes on behind the closed form; on a slow machine it
        // reaches the cloud only after the form's wait is over.
        QTRY_COMPARE(m_rig->cloud().requestCount("POST", u"/sync/upload"_s), 1);
        // Without an answer the product is kept locally and stays pending. The save itself does
        // not depend on the cloud.
        QCOMPARE(
            m_rig->rows("SELECT name, categoryId, sync_status FROM products"), QStringList { u"Teh|c1|pending"_s });
    }

    // Each row spoils one field and leaves the others valid, so the expected notice can come from
    // one check only. The value 1e308 fits in a double but is refused as not being a usable
    // number, and 12.5 is refused because stock counts whole pieces.
    void refusalsKeepTheForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("notice");
        QTest::newRow("blank name") << u"   "_s << u"1"_s << u"0"_s << u"\u26A0\uFE0F Nama menu wajib diisi!"_s;
        QTest::newRow("no price") << u"Kopi"_s << QString() << u"0"_s << u"\u26A0\uFE0F Harga jual wajib diisi!"_s;
        QTest::newRow("negative price") << u"Kopi"_s << u"-5"_s << u"0"_s
                                        << u"\u26A0\uFE0F Harga jual tidak boleh negatif!"_s;
        QTest::newRow("absurd price") << u"Kopi"_s << u"1e308"_s << u"0"_s
                                      << u"\u26A0\uFE0F Harga jual harus berupa angka, misalnya 15.000!"_s;
        QTest::newRow("fraction stock") << u"Kopi"_s << u"1"_s << u"12.5"_s
                                        << u"\u26A0\uFE0F Stok harus bilangan bulat!"_s;
    }
    void refusalsKeepTheForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, stock);
        QFETCH(QString, notice);
        QPointer<ProductFormDialog> form = open();
        field(form, "productName")->setText(name);
        field(form, "productPrice")->setText(price);
        // Puts the form into the mode in which the stock field counts, so that the fraction row
        // reaches the stock check.
        form->setTrackingMode(u"product"_s);
        field(form, "productStock")->setText(stock);
        press(form, u"productFormSave"_s);
        QCOMPARE(m_rig->notice(), notice);
        QCOMPARE(m_rig->noticeType(), std::optional(QivDialogType::error));
        QVERIFY(isOpen(form));
        // The typed name is still there untrimmed, so a refusal does not rewrite the user's input.
        QCOMPARE(field(form, "productName")->text(), name);
        QCOMPARE(m_rig->rows("SELECT count(*) FROM products"), QStringList { u"0"_s });
        QCOMPARE(m_saved, 0);
    }

    void anEditOpensWithItsRecipe()
    {
        // Cost, SKU and stock are NULL and the category does not exist, to show how the form
        // presents gaps: cost and SKU open blank, stock as 0.
        m_rig->exec(
            "INSERT INTO products (id, categoryId, name, price, costPrice, sku, stock, trackingMode, isAvailable, "
            "createdAt) VALUES ('p_1', 'gone', 'Es Kopi', 15000, NULL, NULL, NULL, 'recipe', 0, '2026-01-01')");
        m_rig->exec("INSERT INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, unit) VALUES "
                    "('prm_p_1_gula', 'p_1', 'gula', 5, 'gr')");
        QPointer<ProductFormDialog> form = open(storedProduct(u"p_1"_s));
        QCOMPARE(form->findChild<QLabel *>(u"productFormTitle"_s)->text(), u"Ubah Data Produk"_s);
        QCOMPARE(form->findChild<QPushButton *>(u"productFormSave"_s)->text(), u"Update Menu"_s);
        QCOMPARE(field(form, "productPrice")->text(), u"15.000"_s);
        CatalogueScreenRig::settle();
        ScreenshotFolder(*this).save(m_rig->window(), u"product_form_edit.png"_s);
        QCOMPARE(field(form, "productCost")->text(), QString());
        QCOMPARE(field(form, "productSku")->text(), QString());
        QCOMPARE(field(form, "productStock")->text(), u"0"_s);
        QCOMPARE(form->recipe().size(), 1);
        // The recipe table holds only the material's id, so the name has to be looked up when the
        // recipe is read.
        QCOMPARE(form->recipe().constFirst().rawMaterialName, std::optional(u"Gula"_s));
        // A category that is gone shows the first one but stays stored.
        QCOMPARE(form->findChild<QComboBox *>(u"productCategory"_s)->currentText(), u"\u2615 Minuman"_s);
        QCOMPARE(form->categoryId(), u"gone"_s);

        // Gula again adds to its line; the cost follows the one line.
        press(form, u"productFormTab1"_s);
        // Adds 25 to the 5 already stored, so one line of 30 remains, and 30 × 100 gives the cost
        // of 3.000.
        addMaterial(form, 0, u"25"_s);
        QCOMPARE(form->recipe().size(), 1);
        QCOMPARE(form->recipe().constFirst().quantityUsed, 30.0);
        QCOMPARE(field(form, "productCost")->text(), u"3.000"_s);
        press(form, u"recipeDelete0"_s);
        QVERIFY(form->recipe().isEmpty());
        // Removing the last line sets the cost to 0. It does not return to the blank shown when
        // the form opened.
        QCOMPARE(field(form, "productCost")->text(), u"0"_s);
        addMaterial(form, 0, u"30"_s);

        press(form, u"productFormSave"_s);
        QTRY_VERIFY(!form);
        // The unknown category is written back unchanged. The NULL stock becomes 0, and
        // isAvailable, seeded as 0, is 1 after the save.
        QCOMPARE(m_rig->rows("SELECT categoryId, costPrice, isAvailable, stock FROM products"),
            QStringList { u"gone|3000.0|1|0"_s });
        // The id is the same as before the edit, although the line was deleted and added again,
        // because it follows from product and material.
        QCOMPARE(
            m_rig->rows("SELECT id, quantityUsed FROM product_raw_materials"), QStringList { u"prm_p_1_gula|30.0"_s });
    }

    void aFailedWriteChangesNothing()
    {
        m_rig->exec("INSERT INTO products (id, categoryId, name, price, trackingMode, sync_status, createdAt) VALUES "
                    "('p_1', 'c1', 'Es Kopi', 15000, 'recipe', 'synced', '2026-01-01')");
        m_rig->exec("INSERT INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, unit) VALUES "
                    "('prm_p_1_gula', 'p_1', 'gula', 5, 'gr')");
        // One snapshot of what the save touches: product columns, recipe lines and the number of
        // queued photos. The left join would keep the product visible even if its recipe were
        // lost.
        const QByteArray everything = "SELECT p.name, p.costPrice, p.sync_status, r.id, r.quantityUsed, "
                                      "(SELECT count(*) FROM sync_queue_files) FROM products p "
                                      "LEFT JOIN product_raw_materials r ON r.productId = p.id ORDER BY r.id";
        const QStringList before = m_rig->rows(everything);
        QPointer<ProductFormDialog> form = open(storedProduct(u"p_1"_s));
        field(form, "productName")->setText(u"Es Kopi Susu"_s);
        press(form, u"productFormTab1"_s);
        addMaterial(form, 1, u"10"_s);
        // The photo lies in the documents folder, so saving also has to queue it. That adds
        // another write that can fail.
        const QString photo = m_rig->documents() + u"/prod_7.jpg"_s;
        CatalogueScreenRig::writePicture(photo);
        m_rig->chosenImage = photo;
        press(form, u"productPhoto"_s);
        const QString stored = form->photoPath().value_or(QString());
        QVERIFY(stored.startsWith(m_rig->documents()));

        // Each statement of the save fails in turn, the recipe inserts
        // among them: the form stays with its input and nothing is written.
        sql::Database &db = *m_rig->database().database();
        int failAt = 0;
        // The limit of 12 only keeps the loop finite. It normally ends through the break once the
        // save has fewer statements than failAt.
        for (; failAt < 12; ++failAt) {
            m_rig->clearNotices();
            // Only the press runs with the failure armed. With -1 set again, the snapshot query
            // below cannot trip over it.
            db.failStatementAt(failAt);
            press(form, u"productFormSave"_s);
            db.failStatementAt(-1);
            // A closed form, no notice or a different notice means that the armed statement was
            // never reached and this save went through.
            if (!form || m_rig->notice().isEmpty() || !m_rig->notice().startsWith(u"Gagal menyimpan: "_s))
                break;
            QVERIFY(isOpen(form));
            QCOMPARE(field(form, "productName")->text(), u"Es Kopi Susu"_s);
            QCOMPARE(m_rig->rows(everything), before);
            // The saving dialog must be gone before the next round presses save again.
            QTRY_VERIFY(!m_rig->window().findChild<SavingDialog *>());
        }
        // At least the statements 0 to 3 must have failed one by one. A smaller number would mean
        // that the loop ended before it had tried the later writes.
        QVERIFY2(failAt >= 4, qPrintable(QString::number(failAt)));
        QTRY_VERIFY(!form);
        // Only the last round counts as a save, so the failed ones never called back.
        QCOMPARE(m_saved, 1);
        QCOMPARE(m_rig->rows("SELECT id FROM product_raw_materials ORDER BY id"),
            (QStringList { u"prm_p_1_gula"_s, u"prm_p_1_susu"_s }));
        // Exactly one entry after all the attempts: the failed rounds left no queued photo behind.
        QCOMPARE(m_rig->rows("SELECT file_path FROM sync_queue_files"), QStringList { stored });
    }

    void photosOfOtherFoldersAreNotQueued()
    {
        const QString outside = m_rig->filePath(u"pulled.png"_s);
        CatalogueScreenRig::writePicture(outside);
        // One photo is a local file outside the documents folder and the other a web address. The
        // path is bound as a parameter because it is known only at run time.
        m_rig->exec("INSERT INTO products (id, categoryId, name, price, photoPath, createdAt) VALUES "
                    "('p_1', 'c1', 'Teh', 5000, ?, '2026-01-01'), ('p_2', 'c1', 'Roti', 8000, "
                    "'https://cdn.example/roti.jpg', '2026-01-02')",
            { outside });
        for (const QString &id : { u"p_1"_s, u"p_2"_s }) {
            QPointer<ProductFormDialog> form = open(storedProduct(id));
            // Saved without a change, so whatever ends up in the queue would come from the stored
            // path alone.
            press(form, u"productFormSave"_s);
            QTRY_VERIFY(!form);
        }
        QCOMPARE(m_saved, 2);
        QCOMPARE(m_rig->rows("SELECT count(*) FROM sync_queue_files"), QStringList { u"0"_s });
        // Both paths stay as they were. Leaving a photo out of the queue does not clear it from
        // the product.
        QCOMPARE(m_rig->rows("SELECT photoPath FROM products ORDER BY id"),
            (QStringList { outside, u"https://cdn.example/roti.jpg"_s }));
    }

    void withoutCategoriesTheFormSaysSo()
    {
        m_rig->exec("DELETE FROM categories");
        QPointer<ProductFormDialog> form = open();
        auto *none = form->findChild<QLabel *>(u"productNoCategory"_s);
        QVERIFY(none);
        QCOMPARE(none->text(), u"Belum ada kategori. Tambah dulu di menu Kategori."_s);
        // A text file offered as the picture: the form takes no photo path from a file it cannot
        // read as an image.
        m_rig->chosenImage = m_rig->filePath(u"not-a-picture.txt"_s);
        QFile text(m_rig->chosenImage);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("hello");
        text.close();
        press(form, u"productPhoto"_s);
        QVERIFY(!form->photoPath());
        field(form, "productName")->setText(u"Air"_s);
        field(form, "productPrice")->setText(u"abc"_s);
        // Cancelling does not validate, so the unreadable price does not hold the form open, and
        // the callback is not called.
        press(form, u"productFormCancel"_s);
        QTRY_VERIFY(!form);
        QCOMPARE(m_saved, 0);
        form = open();
        field(form, "productName")->setText(u"Air"_s);
        field(form, "productPrice")->setText(u"abc"_s);
        press(form, u"productFormSave"_s);
        QCOMPARE(m_rig->notice(), u"\u26A0\uFE0F Harga jual harus berupa angka, misalnya 15.000!"_s);
        QVERIFY(isOpen(form));
        // A leading Rp and the dot between thousands are understood, so this is read as 3500.
        field(form, "productPrice")->setText(u"Rp 3.500"_s);
        press(form, u"productFormSave"_s);
        QTRY_VERIFY(!form);
        // Without any category the product is still saved, under the fixed category id
        // uncategorized.
        QCOMPARE(
            m_rig->rows("SELECT name, price, categoryId FROM products"), QStringList { u"Air|3500.0|uncategorized"_s });
    }

    // A recipe quantity takes a point or a comma; the picker refuses 0 and
    // text aloud and stays open with what was typed.
    void recipeQuantitiesInGramsAndKilos()
    {
        QPointer<ProductFormDialog> form = open();
        press(form, u"productFormTab1"_s);
        press(form, u"modeCard_recipe"_s);
        addMaterial(form, 0, u"0,02"_s);
        QCOMPARE(form->recipe().constFirst().quantityUsed, 0.02);
        QCOMPARE(form->findChildren<QLabel *>(u"recipeDose"_s).constLast()->text(), u"Takaran: 0.02 gr"_s);

        for (const QString &typed : { u"0"_s, u"-1"_s, u"sedikit"_s }) {
            press(form, u"recipeAdd"_s);
            QPointer<RawMaterialPickerDialog> picker;
            QTRY_VERIFY((picker = m_rig->window().findChild<RawMaterialPickerDialog *>()) != nullptr);
            auto *choice = picker->findChild<QComboBox *>(u"pickerMaterial"_s);
            // Susu is chosen, not Gula, because a wrongly accepted amount would then show as a
            // second recipe line and not vanish into the first.
            choice->setCurrentIndex(1);
            Q_EMIT choice->activated(1);
            picker->findChild<QLineEdit *>(u"pickerQuantity"_s)->setText(typed);
            press(picker, u"pickerAdd"_s);
            QCOMPARE(m_rig->notice(), u"\u26A0\uFE0F Takaran harus angka lebih dari 0, misalnya 0,02 atau 20!"_s);
            // The pointer is tested before it is used, since an accepted amount would have closed
            // and deleted the picker.
            QVERIFY(picker && picker->isVisible());
            QCOMPARE(picker->findChild<QLineEdit *>(u"pickerQuantity"_s)->text(), typed);
            press(picker, u"pickerCancel"_s);
            QTRY_VERIFY(!m_rig->window().findChild<RawMaterialPickerDialog *>());
        }
        QCOMPARE(form->recipe().size(), 1);

        // A point works as well; what is saved and shown again is the amount typed.
        addMaterial(form, 1, u"0.02"_s);
        QCOMPARE(form->findChildren<QLabel *>(u"recipeDose"_s).constLast()->text(), u"Takaran: 0.02 ml"_s);
        press(form, u"productFormTab0"_s);
        field(form, "productName")->setText(u"Espresso"_s);
        field(form, "productPrice")->setText(u"18000"_s);
        press(form, u"productFormSave"_s);
        QTRY_VERIFY(!form);
        // Both spellings, 0,02 and 0.02, end up as the same number. Ordering by the first column
        // sorts by material.
        QCOMPARE(m_rig->rows("SELECT rawMaterialId, quantityUsed FROM product_raw_materials ORDER BY 1"),
            (QStringList { u"gula|0.02"_s, u"susu|0.02"_s }));
        const QStringList ids = m_rig->rows("SELECT id FROM products");
        // The id comes from the clock, so it is read back here, and exactly one product must exist
        // before it is used.
        QCOMPARE(ids.size(), 1);
        form = open(storedProduct(ids.constFirst()));
        press(form, u"productFormTab1"_s);
        QStringList doses;
        for (const QLabel *dose : form->findChildren<QLabel *>(u"recipeDose"_s))
            doses.append(dose->text());
        // Sorted because this check is about the amounts shown, not about the order of the lines
        // after reloading.
        doses.sort();
        QCOMPARE(doses, (QStringList { u"Takaran: 0.02 gr"_s, u"Takaran: 0.02 ml"_s }));
    }
};

QIV_TEST_CLASS(TestProductFormDialog)
#include "tst_product_form_dialog.moc"
