// SPDX-License-Identifier: GPL-3.0-or-later
// LineStore: blocks reserved at their full size once, appended to in place, dropped whole.
#include "LineStore.h"

#include <algorithm>

LineStore::LineStore(Limits limits) : limits(limits) {
    this->limits.blockChars = std::max<qsizetype>(1, limits.blockChars);
    StartBlock(0, false);
    endLine = 1;
}

void LineStore::StartBlock(qsizetype firstLine, bool continues) {
    Block block;
    // Reserved once: appending never moves what a block holds, and its memory is known.
    block.text.reserve(limits.blockChars);
    block.starts.push_back(0);
    block.firstLine = firstLine;
    block.firstContinues = continues;
    blocks.push_back(std::move(block));
}

void LineStore::Append(QStringView text) {
    while (!text.isEmpty()) {
        Block* last = &blocks.back();
        if (text.front() == QLatin1Char('\n')) {
            text = text.mid(1);
            if (last->text.size() >= limits.blockChars) {
                StartBlock(endLine, false); // the new line begins the next block
            } else {
                last->starts.push_back(int32_t(last->text.size()));
            }
            ++endLine;
            continue;
        }
        if (last->text.size() >= limits.blockChars) {
            // An empty open line moves to a new block whole; one with text ends here, and its
            // rest is a line of its own there, marked as going on from it.
            const bool openLineEmpty = last->starts.back() == last->text.size();
            if (openLineEmpty) {
                last->starts.pop_back();
                StartBlock(endLine - 1, false);
            } else {
                StartBlock(endLine, true);
                ++endLine;
            }
            last = &blocks.back();
        }
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        const qsizetype run = std::min(lineEnd < 0 ? text.size() : lineEnd,
                                       limits.blockChars - last->text.size());
        last->text.append(text.first(run));
        chars += run;
        text = text.mid(run);
    }
    DropOldest();
}

void LineStore::DropOldest() {
    while (blocks.size() > 1 &&
           (endLine - First() > limits.lines || chars > limits.chars)) {
        chars -= blocks.front().text.size();
        blocks.pop_front();
    }
}

void LineStore::Clear() {
    blocks.clear();
    chars = 0;
    StartBlock(endLine, false);
    ++endLine;
}

const LineStore::Block& LineStore::BlockOf(qsizetype number) const {
    // The last block whose first line is at or before `number`.
    const auto after = std::upper_bound(
        blocks.begin(), blocks.end(), number,
        [](qsizetype n, const Block& block) { return n < block.firstLine; });
    return *(after - 1);
}

QStringView LineStore::Line(qsizetype number) const {
    if (number < First() || number >= End())
        return {};
    const Block& block = BlockOf(number);
    const size_t index = size_t(number - block.firstLine);
    const qsizetype start = block.starts[index];
    const qsizetype end =
        index + 1 < block.starts.size() ? block.starts[index + 1] : block.text.size();
    return QStringView(block.text).mid(start, end - start);
}

bool LineStore::Continues(qsizetype number) const {
    if (number < First() || number >= End())
        return false;
    const Block& block = BlockOf(number);
    return number == block.firstLine && block.firstContinues;
}

qsizetype LineStore::ReservedChars() const {
    qsizetype reserved = 0;
    for (const Block& block : blocks)
        reserved += block.text.capacity();
    return reserved;
}
