#pragma once

#include "models/payment.h"
#include "models/transaction_item.h"
#include "utils/iso_time.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <cstring>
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
            // The texts are short: eight bytes at a time, each word mixed
            // in with one multiplication, and the whole mixed once more so
            // that its low bits, which pick the slot, depend on every byte.
            size_t operator()(std::string_view text) const
            {
                constexpr uint64_t kMix = 0x9E3779B97F4A7C15ULL;
                uint64_t hash = text.size() * kMix;
                const char *p = text.data();
                size_t left = text.size();
                for (; left >= 8; p += 8, left -= 8) {
                    uint64_t word;
                    std::memcpy(&word, p, sizeof word);
                    hash = (hash ^ word) * kMix;
                    hash ^= hash >> 29;
                }
                if (left > 0) {
                    uint64_t word = 0;
                    std::memcpy(&word, p, left);
                    hash = (hash ^ word) * kMix;
                }
                hash ^= hash >> 33;
                hash *= 0xFF51AFD7ED558CCDULL;
                hash ^= hash >> 33;
                return size_t(hash);
            }
        };
        // Open addressing over a power-of-two table: a read of 5,000 sales
        // asks some 100,000 times, and a prime bucket count costs a division
        // on every one of them. The table holds only a tag of each text's
        // hash and where the text is kept, eight bytes a slot, so that it
        // stays in the cache while thousands of texts are kept; a text's
        // bytes are looked at only when its tag matches, and a growing
        // table moves no text.
        struct KeptText
        {
            size_t hash = 0;
            std::string utf8;
            QString text;
        };
        struct Slot
        {
            uint32_t tag = 0;
            uint32_t kept = 0; // 1 + the text's place in m_kept; 0 for a free slot
        };
        static uint32_t tagOf(size_t hash) { return uint32_t(uint64_t(hash) >> 32); }
        void keepText(size_t hash, std::string_view utf8, const QString &text);
        std::vector<Slot> m_slots;
        std::vector<KeptText> m_kept;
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

    // What one payment settles with (PaidSale::shareOf): its amount, and the
    // amount it applied and the change it gave, when it kept them.
    struct Tender
    {
        double amount = 0;
        std::optional<double> applied;
        std::optional<double> change;
    };
    // The payments as payments() reads them, without their texts, into
    // `tenders` (cleared first): a report that only adds up what each sale
    // kept reads a month of payments without a string. False where
    // payments() declines.
    static bool tenders(std::string_view utf8, std::vector<Tender> &tenders);
};
