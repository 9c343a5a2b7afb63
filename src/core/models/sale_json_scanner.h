#pragma once

#include "models/payment.h"
#include "models/transaction_item.h"
#include "utils/iso_time.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A quick reader of the `items` and `payments` texts of a stored sale in the
// plain form the till writes: flat objects of strings, numbers and null
// (options as flat objects), ASCII or valid UTF-8, no \u escapes. Reading a
// year's history decodes thousands of these per screen; the general reader
// builds a JSON tree of every text first, which costs more than the query.
//
// It gives exactly what TransactionJson::decodeItems/decodePayments give for
// the texts it accepts and declines (nullopt) everything else: texts that are
// not valid JSON, values of unusual types, deeper nesting, and every case in
// which the general reader writes a log line. The caller then uses the
// general reader.
class SaleJsonScanner
{
public:
    // The texts of one read of many sales: product ids and names, notes and
    // cashier names repeat from sale to sale, and a shared copy of a text
    // read before costs no allocation. Bounded, so unique texts cannot make
    // it grow without end.
    class TextMemo
    {
    public:
        TextMemo() = default;
        // It points into its own map.
        TextMemo(const TextMemo &) = delete;
        TextMemo &operator=(const TextMemo &) = delete;

        QString text(std::string_view utf8);
        // The options list read before from the same text, or null: lines of
        // the same product mostly carry the same few option lists.
        const QList<QVariantMap> *extras(std::string_view utf8);
        void keepExtras(std::string_view utf8, const QList<QVariantMap> &extras);
        // The options list met last, when `rest` starts with its text, with
        // that text's length: lines of one sale and of the sales after it
        // mostly repeat it, and a comparison of its bytes spares finding
        // where the list ends and hashing it.
        const QList<QVariantMap> *lastExtrasAt(std::string_view rest, size_t &length) const;

    private:
        static constexpr size_t kMaxTexts = 4096;
        static constexpr size_t kMaxExtras = 1024;
        struct Hash
        {
            using is_transparent = void;
            size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
        };
        // Open addressing over a power-of-two table: a read of 5,000 sales
        // asks some 100,000 times, and a prime bucket count costs a division
        // on every one of them.
        struct KeptText
        {
            size_t hash = 0;
            bool used = false;
            std::string utf8;
            QString text;
        };
        void keepText(size_t hash, std::string_view utf8, const QString &text);
        std::vector<KeptText> m_texts;
        size_t m_textCount = 0;
        std::unordered_map<std::string, QList<QVariantMap>, Hash, std::equal_to<>> m_extras;
        const std::pair<const std::string, QList<QVariantMap>> *m_lastExtras = nullptr;
    };

    // With `times`, the lines' batch times are read through it (the same
    // moments as the general reader gives, see IsoTime::ManyReader).
    static std::optional<QList<TransactionItem>> items(
        std::string_view utf8, TextMemo *memo = nullptr, IsoTime::ManyReader *times = nullptr);
    // The same lines into `items`, replacing what it held, so that one list
    // can serve the sales of a read one after the other; false where items()
    // declines, `items` then holding some of the lines.
    static bool itemsInto(std::string_view utf8, QList<TransactionItem> &items, TextMemo *memo = nullptr,
        IsoTime::ManyReader *times = nullptr);
    static std::optional<QList<Payment>> payments(std::string_view utf8, TextMemo *memo = nullptr);

    // What one payment settles with (PaidSale::settle): its amount and the
    // amount it applied, when it kept one.
    struct Tender
    {
        double amount = 0;
        std::optional<double> applied;
    };
    // The payments as payments() reads them, without their texts, into
    // `tenders` (cleared first): a report that only adds up what each sale
    // kept reads a month of payments without a string. False where
    // payments() declines.
    static bool tenders(std::string_view utf8, std::vector<Tender> &tenders);
};
