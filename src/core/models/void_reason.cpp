/*
 * Supplies the fixed reason lists of the void dialogs and picks the text that goes with a void.
 */
#include "models/void_reason.h"

QList<VoidReason> VoidReason::wholeOrderReasons()
{
    return {
        { QStringLiteral("salah_input"), QStringLiteral("Salah Input"), QStringLiteral("✏️") },
        { QStringLiteral("batal_pesan"), QStringLiteral("Batal Pesan"), QStringLiteral("🚫") },
        { QStringLiteral("menu_habis"), QStringLiteral("Menu Habis"), QStringLiteral("🍽️") },
        { QStringLiteral("lainnya"), QStringLiteral("Lainnya"), QStringLiteral("📝") },
    };
}

// Differs from the whole-order list in its third entry only: "pelanggan_pergi" stands where that
// one has "menu_habis".
QList<VoidReason> VoidReason::lineReasons()
{
    return {
        { QStringLiteral("salah_input"), QStringLiteral("Salah Input"), QStringLiteral("✏️") },
        { QStringLiteral("batal_pesan"), QStringLiteral("Batal Pesan"), QStringLiteral("🚫") },
        { QStringLiteral("pelanggan_pergi"), QStringLiteral("Pelanggan Pergi"), QStringLiteral("🏃") },
        { QStringLiteral("lainnya"), QStringLiteral("Lainnya"), QStringLiteral("📝") },
    };
}

// Shares only "lainnya" with the other lists; "salah_order" is a different id from their
// "salah_input", despite the same icon.
QList<VoidReason> VoidReason::refundReasons()
{
    return {
        { QStringLiteral("salah_order"), QStringLiteral("Salah Order"), QStringLiteral("✏️") },
        { QStringLiteral("komplain"), QStringLiteral("Komplain"), QStringLiteral("😡") },
        { QStringLiteral("produk_rusak"), QStringLiteral("Produk Rusak"), QStringLiteral("🍱") },
        { QStringLiteral("lainnya"), QStringLiteral("Lainnya"), QStringLiteral("📝") },
    };
}

QString VoidReason::reasonText(const QString &note, const QString &selectedReasonId)
{
    // Only an empty note falls back to the id: a single space counts as a note and is returned as
    // typed.
    return note.isEmpty() ? selectedReasonId : note;
}
