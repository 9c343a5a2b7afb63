#pragma once

#include <QString>

class StandInCloud;

// What the stand-in cloud was sent on its sale upload endpoint.
namespace SaleUploads {

// How many sale uploads carried the sale `syncId`, answered or not.
int count(const StandInCloud &cloud, const QString &syncId);

} // namespace SaleUploads
