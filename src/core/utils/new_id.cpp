/*
 * Draws a new random UUID per call, keeping its hyphens.
 */
#include "utils/new_id.h"

#include <QUuid>

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
