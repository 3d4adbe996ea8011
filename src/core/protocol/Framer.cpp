/*
 * Splits arriving bytes at each "~" and carries an unfinished tail over to the next feed() in
 * pending_. For example, "AB", a line break, then "CD~EF" yields the message "ABCD" and leaves
 * "EF" waiting.
 */
#include "core/protocol/Framer.h"

#include <cstring>

namespace {
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
} // namespace

Framer::Result Framer::feed(const QByteArray& bytes)
{
    Result result;
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype pos = 0;
    while (pos < size) {
        const void* found = std::memchr(data + pos, '~', size_t(size - pos));
        const qsizetype end = found ? static_cast<const char*>(found) - data : size;
        // The piece up to the terminator (or the end of the read) joins what was pending.
        for (qsizetype i = pos; i < end;) {
            qsizetype run = i;
            while (run < end && !isLineEnd(data[run]))
                ++run;
            // Checked before appending, so pending_ never exceeds the limit; messages completed
            // earlier in this read are still returned.
            if (pending_.size() + (run - i) > kMaxPending) {
                result.overflow = true;
                pending_.resize(0);
                return result;
            }
            pending_.append(data + i, run - i);
            i = run;
            while (i < end && isLineEnd(data[i]))
                ++i;
        }
        if (!found)
            break;
        // The length counts without line ends, which were already left out above.
        if (pending_.size() >= 4)
            result.messages.append(QString::fromLatin1(pending_));
        pending_.resize(0);
        pos = end + 1;
    }
    return result;
}
