#include "core/protocol/Framer.h"

Framer::Result Framer::feed(const QByteArray& bytes)
{
    Result result;
    QByteArray data = bytes;
    data.replace('\r', QByteArray()).replace('\n', QByteArray());
    const QString text = QString::fromLatin1(data);
    for (const QChar c : text) {
        if (c == QLatin1Char('~')) {
            if (pending_.size() >= 4)
                result.messages.append(pending_);
            pending_.clear();
        } else {
            if (pending_.size() >= kMaxPending) {
                result.overflow = true;
                pending_.clear();
                return result;
            }
            pending_.append(c);
        }
    }
    return result;
}
