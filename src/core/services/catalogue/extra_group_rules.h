#pragma once

#include "models/extra_group_record.h"
#include "models/extra_group_write.h"
#include "models/user.h"
#include "services/catalogue/unique_micros.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

// The rules of the extras page: its chips, who deletes, what the group
// dialog starts with and what its save stores.
class ExtraGroupRules
{
public:
    // What the group dialog holds until "Simpan".
    struct Draft
    {
        QString name;
        QString selectionMode = QStringLiteral("single");
        bool isRequired = false;
        // Options in display order; those read from the database carry an id.
        QList<ExtraOptionRecord> options;
        // In the order they were ticked.
        QStringList linkedProductIds;
    };

    static constexpr const char *kNameRequired = "Nama ekstra wajib diisi!";

    // The owner alone, whatever the case of the stored role.
    static bool mayDelete(const std::optional<User> &user);
    // "Banyak Pilihan" or "Pilih Satu", then "Wajib" when required, then "N opsi".
    static QStringList chips(const ExtraGroupRecord &group);
    // The option's name, and " +" with the compact money text when it costs something.
    static QString optionText(const ExtraOptionRecord &option);

    static Draft initial(const std::optional<ExtraGroupRecord> &group);
    // The option typed in "Tambah Opsi": nothing for an empty name (spaces
    // are a name and stay); the price read as RupiahInput reads it ("5.000"
    // is five thousand), 0 when blank. Ask priceRefusal() first.
    static std::optional<ExtraOptionRecord> typedOption(const QString &name, const QString &priceText);
    // Why the typed extra price cannot be stored, in the product form's
    // words ("15,000" or "Rp 1.500.000,-" is no amount, "-2.000" is below 0);
    // nothing for a blank or valid price.
    static std::optional<QString> priceRefusal(const QString &priceText);
    static std::optional<QString> refusal(const Draft &draft);
    // New option and link ids come from `micros`, so they never repeat.
    static ExtraGroupWrite write(
        const std::optional<ExtraGroupRecord> &group, const Draft &draft, const QDateTime &now, UniqueMicros &micros);
};
