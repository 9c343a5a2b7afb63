/*
 * Hosts an order detail in a bottom sheet: it moves the detail into the sheet's panel, gives it
 * the free height and presents itself as the last step of construction.
 */
#include "features/pos/saved_orders/saved_order_sheet.h"

#include "features/pos/saved_orders/saved_order_detail.h"

#include <QVBoxLayout>

SavedOrderSheet::SavedOrderSheet(QWidget *context, SavedOrderDetail *detail)
    : BottomSheet(context, { kInitialHeight, kMinHeight, kMaxHeight }, QStringLiteral("savedOrderSheetPanel"),
        QStringLiteral("white")),
      m_detail(detail)
{
    setObjectName(QStringLiteral("savedOrderSheet"));
    panelLayout()->setContentsMargins(0, 6, 0, 0);
    panelLayout()->setSpacing(0);
    detail->setParent(panel());
    panelLayout()->addWidget(detail, 1);
    present();
}
