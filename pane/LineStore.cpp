// SPDX-License-Identifier: GPL-3.0-or-later
// LineStore: blocks reserved at their full size once, appended to in place, dropped whole.
#include "LineStore.h"

#include <algorithm>
#include <malloc.h>

namespace {
// glibc raises its threshold for mapping an allocation of its own after the first large one
// is freed, and from then on keeps what is freed in its heap: a full pane, which frees a
// block and takes a new one every few seconds, would hold on to every block it ever had.
// A fixed threshold keeps each block a mapping of its own, given back when the block leaves.
[[maybe_unused]] const bool blocksMappedAlone = mallopt(M_MMAP_THRESHOLD, 512 * 1024) == 1;
} // namespace

LineStore::LineStore(Limits limits) : limits(limits) {
    this->limits.blockChars = std::max<qsizetype>(1, limits.blockChars);
    this->limits.blockLines = std::max<qsizetype>(1, limits.blockLines);
    StartBlock(0, false);
    endLine = 1;
}

void LineStore::StartBlock(qsizetype firstLine, bool continues) {
    Block block;
    // Reserved once: appending never moves what a block holds, and its memory is known.
    block.text.reserve(limits.blockChars);
    block.starts.push_back(continues ? kContinues : 0);
    block.firstLine = firstLine;
    if (style != 0)
        block.changes.push_back({0, style}); // the style goes on in the new block
    blocks.push_back(std::move(block));
}

void LineStore::SetStyle(Style newStyle) {
    if (newStyle == style)
        return;
    style = newStyle;
    Block& last = blocks.back();
    const uint32_t at = uint32_t(last.text.size());
    if (!last.changes.isEmpty() && last.changes.back().at == at)
        last.changes.back().style = style; // nothing had the style before
    else
        last.changes.push_back({at, style});
}

LineStore::Style LineStore::Block::StyleAt(qsizetype at) const {
    const auto after =
        std::upper_bound(changes.begin(), changes.end(), uint32_t(at),
                         [](uint32_t place, const Change& change) { return place < change.at; });
    return after == changes.begin() ? Style(0) : (after - 1)->style;
}

QList<LineStore::StyleRun> LineStore::Styles(qsizetype number) const {
    QList<StyleRun> runs;
    if (number < First() || number >= End())
        return runs;
    const Block& block = blocks[size_t(BlockIndexOf(number))];
    if (block.changes.isEmpty())
        return runs;
    const qsizetype index = number - block.firstLine;
    const qsizetype start = block.StartOf(index), end = block.EndOf(index);
    const Style first = block.StyleAt(start);
    bool styled = first != 0;
    runs.append({0, first});
    auto change =
        std::upper_bound(block.changes.begin(), block.changes.end(), uint32_t(start),
                         [](uint32_t place, const Change& change) { return place < change.at; });
    for (; change != block.changes.end() && change->at < end; ++change) {
        runs.append({qsizetype(change->at) - start, change->style});
        styled = styled || change->style != 0;
    }
    if (!styled)
        runs.clear();
    return runs;
}

void LineStore::Append(QStringView text) {
    while (!text.isEmpty()) {
        Block* last = &blocks.back();
        if (text.front() == QLatin1Char('\n')) {
            text = text.mid(1);
            if (last->text.size() >= limits.blockChars || last->Lines() >= limits.blockLines) {
                StartBlock(endLine, false); // the new line begins the next block
            } else {
                last->starts.push_back(uint32_t(last->text.size()));
            }
            ++endLine;
            continue;
        }
        if (last->text.size() >= limits.blockChars) {
            // A short open line moves to a new block whole (a line of the pane is never cut
            // where a block happens to end); a long one ends here, and its rest is a line of
            // its own there, marked as going on from it.
            const qsizetype open = last->Lines() - 1;
            const qsizetype openStart = last->StartOf(open);
            const qsizetype openLength = last->text.size() - openStart;
            if (open > 0 && (openLength == 0 || openLength < limits.blockChars / 16)) {
                const bool continues = last->starts.back() & kContinues;
                const QString moved = last->text.sliced(openStart);
                // The line's style changes go with it.
                QList<Change> movedChanges;
                movedChanges.append({0, last->StyleAt(openStart)});
                while (!last->changes.isEmpty() && last->changes.back().at >= openStart) {
                    movedChanges.insert(1, {uint32_t(last->changes.back().at - openStart),
                                            last->changes.back().style});
                    last->changes.pop_back();
                }
                last->text.truncate(openStart);
                last->starts.pop_back();
                StartBlock(endLine - 1, continues);
                blocks.back().text.append(moved);
                blocks.back().changes = movedChanges;
            } else {
                StartBlock(endLine, true);
                ++endLine;
            }
            last = &blocks.back();
        }
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        const qsizetype run =
            std::min(lineEnd < 0 ? text.size() : lineEnd, limits.blockChars - last->text.size());
        last->text.append(text.first(run));
        chars += run;
        text = text.mid(run);
    }
    DropOldest();
}

void LineStore::ChopLast(qsizetype count) {
    // The last line is always whole in the last block: only that block's end changes.
    Block& last = blocks.back();
    const qsizetype start = last.StartOf(last.Lines() - 1);
    count = std::clamp<qsizetype>(count, 0, last.text.size() - start);
    const qsizetype end = last.text.size() - count;
    last.text.truncate(end);
    chars -= count;
    while (!last.changes.isEmpty() && last.changes.back().at >= end)
        last.changes.pop_back();
    if (last.StyleAt(end) != style)
        last.changes.push_back({uint32_t(end), style});
}

void LineStore::Wrap(qsizetype at) {
    Block& last = blocks.back();
    const qsizetype start = last.StartOf(last.Lines() - 1);
    const qsizetype cut = std::clamp<qsizetype>(start + at, start, last.text.size());
    last.starts.push_back(uint32_t(cut) | kContinues);
    ++endLine;
    DropOldest();
}

void LineStore::Truncate(qsizetype first) {
    first = std::clamp(first, First(), End() - 1);
    while (blocks.size() > 1 && blocks.back().firstLine > first) {
        chars -= blocks.back().text.size();
        blocks.pop_back();
    }
    Block& block = blocks.back();
    const qsizetype line = first - block.firstLine;
    const uint32_t cut = uint32_t(block.StartOf(line));
    chars -= block.text.size() - cut;
    block.text.truncate(cut);
    block.starts.resize(line + 1);
    block.starts.back() = cut; // a line of its own, whatever the line there went on from
    while (!block.changes.isEmpty() && block.changes.last().at >= cut)
        block.changes.removeLast();
    if (!block.changes.isEmpty() && block.changes.last().style != 0)
        block.changes.append({cut, 0});
    style = 0;
    endLine = first + 1;
}

void LineStore::Replace(qsizetype first, qsizetype count, const QList<Row>& rows) {
    first = std::clamp(first, First(), End() - 1);
    count = std::clamp<qsizetype>(count, 1, End() - first);
    const qsizetype from = BlockIndexOf(first);
    if (from + 1 == Blocks() && first + count == End() && first > blocks.back().firstLine) {
        // The last rows of the newest block (a key typed at the end, a cut character
        // completed): cut there and append, at the cost of the rows, not of the block.
        Block& block = blocks.back();
        const qsizetype line = first - block.firstLine;
        const uint32_t cut = uint32_t(block.StartOf(line));
        chars -= block.text.size() - cut;
        block.text.truncate(cut);
        block.starts.resize(line);
        while (!block.changes.isEmpty() && block.changes.last().at >= cut)
            block.changes.removeLast();
        if (!block.changes.isEmpty() && block.changes.last().style != 0)
            block.changes.append({cut, 0}); // new rows are the pane's own look
        for (const Row& row : rows) {
            block.starts.push_back(uint32_t(block.text.size()) | (row.continues ? kContinues : 0));
            block.text += row.text;
            chars += row.text.size();
        }
        if (style != 0)
            block.changes.append({uint32_t(block.text.size()), style}); // what comes goes on so
        endLine += rows.size() - count;
        DropOldest();
        return;
    }
    const qsizetype to = BlockIndexOf(first + count - 1);
    Block merged;
    merged.firstLine = blocks[size_t(from)].firstLine;
    const bool lastBlock = to + 1 == Blocks();
    if (lastBlock)
        merged.text.reserve(limits.blockChars); // appending goes on in it
    qsizetype charsBefore = 0;
    auto add = [&merged](QStringView text, bool continues) {
        merged.starts.push_back(uint32_t(merged.text.size()) | (continues ? kContinues : 0));
        merged.text += text;
    };
    for (qsizetype b = from; b <= to; ++b) {
        const Block& block = blocks[size_t(b)];
        charsBefore += block.text.size();
        // The block's changes are in the order of the text: one walk along them serves every
        // line, so that a block of many lines and many colours costs their sum, not product.
        qsizetype next = 0; // the first change past the start of the line in hand
        for (qsizetype i = 0; i < block.Lines(); ++i) {
            const qsizetype number = block.firstLine + i;
            if (number == first) {
                if (!merged.changes.isEmpty())
                    merged.changes.append({uint32_t(merged.text.size()), 0});
                for (const Row& row : rows)
                    add(row.text, row.continues);
            } else if (number < first || number >= first + count) {
                // A kept line keeps its styles; new rows are the pane's own look.
                const qsizetype start = block.StartOf(i), end = block.EndOf(i);
                const uint32_t at = uint32_t(merged.text.size());
                if (!block.changes.isEmpty()) {
                    while (next < block.changes.size() && block.changes[next].at <= start)
                        ++next;
                    merged.changes.append(
                        {at, next == 0 ? Style(0) : block.changes[next - 1].style});
                    for (; next < block.changes.size() && block.changes[next].at < end; ++next)
                        merged.changes.append({uint32_t(at + block.changes[next].at - start),
                                               block.changes[next].style});
                } else if (!merged.changes.isEmpty()) {
                    merged.changes.append({at, 0});
                }
                add(QStringView(block.text).sliced(start, end - start),
                    block.starts[i] & kContinues);
            }
        }
    }
    if (lastBlock && style != 0)
        merged.changes.append({uint32_t(merged.text.size()), style}); // what comes goes on so
    const qsizetype added = rows.size() - count;
    chars += merged.text.size() - charsBefore;
    blocks.erase(blocks.begin() + from + 1, blocks.begin() + to + 1);
    blocks[size_t(from)] = std::move(merged);
    for (size_t b = size_t(from) + 1; b < blocks.size(); ++b)
        blocks[b].firstLine += added;
    endLine += added;
    DropOldest();
}

void LineStore::DropOldest() {
    while (blocks.size() > 1 &&
           (Count() - blocks.front().Lines() > limits.lines || chars > limits.chars)) {
        chars -= blocks.front().text.size();
        blocks.pop_front();
    }
}

void LineStore::Clear() {
    blocks.clear();
    chars = 0;
    style = 0;
    StartBlock(endLine, false);
    ++endLine;
}

qsizetype LineStore::BlockIndexOf(qsizetype number) const {
    // The last block whose first line is at or before `number`.
    const auto after =
        std::upper_bound(blocks.begin(), blocks.end(), number,
                         [](qsizetype n, const Block& block) { return n < block.firstLine; });
    return qsizetype(after - blocks.begin()) - 1;
}

QStringView LineStore::Line(qsizetype number) const {
    if (number < First() || number >= End())
        return {};
    const Block& block = blocks[size_t(BlockIndexOf(number))];
    const qsizetype index = number - block.firstLine;
    const qsizetype start = block.StartOf(index);
    return QStringView(block.text).sliced(start, block.EndOf(index) - start);
}

bool LineStore::Continues(qsizetype number) const {
    if (number < First() || number >= End())
        return false;
    const Block& block = blocks[size_t(BlockIndexOf(number))];
    return block.starts[number - block.firstLine] & kContinues;
}

qsizetype LineStore::OffsetOf(qsizetype number) const {
    number = std::clamp(number, First(), End());
    qsizetype offset = 0;
    for (const Block& block : blocks) {
        const qsizetype index = number - block.firstLine;
        if (index < block.Lines())
            return offset + block.StartOf(index) + index;
        offset += block.text.size() + block.Lines();
    }
    return offset;
}

LineStore::Place LineStore::PlaceOf(qsizetype offset) const {
    offset = std::max<qsizetype>(0, offset);
    qsizetype base = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
        const Block& block = blocks[b];
        const qsizetype size = block.text.size() + block.Lines();
        if (offset < base + size || b + 1 == blocks.size()) {
            // Line i of the block starts at StartOf(i) + i: its text plus one separator a line.
            const qsizetype local = offset - base;
            qsizetype low = 0, high = block.Lines() - 1;
            while (low < high) {
                const qsizetype mid = (low + high + 1) / 2;
                if (block.StartOf(mid) + mid <= local)
                    low = mid;
                else
                    high = mid - 1;
            }
            const qsizetype length = block.EndOf(low) - block.StartOf(low);
            return {block.firstLine + low, std::min(length, local - (block.StartOf(low) + low))};
        }
        base += size;
    }
    return {End() - 1, 0};
}

QString LineStore::Joined(Place start, Place end) const {
    QString text;
    for (qsizetype n = start.line; n <= end.line; ++n) {
        if (n > start.line && !Continues(n))
            text += QLatin1Char('\n');
        const QStringView line = Line(n);
        const qsizetype begin = n == start.line ? std::min(start.index, line.size()) : 0;
        const qsizetype stop = n == end.line ? std::min(end.index, line.size()) : line.size();
        if (stop > begin)
            text += line.sliced(begin, stop - begin);
    }
    return text;
}

qsizetype LineStore::ReservedChars() const {
    qsizetype reserved = 0;
    for (const Block& block : blocks)
        reserved += block.text.capacity();
    return reserved;
}
