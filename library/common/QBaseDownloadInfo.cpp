/*
 * Readies a record for its next request; the caller's data numbers are kept.
 */
#include "library/common/QBaseDownloadInfo.h"

void QBaseDownloadInfo::clear()
{
    url.clear();
    savePath.clear();
    unzipPath.clear();
    node = nullptr;
}
