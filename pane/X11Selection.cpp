// SPDX-License-Identifier: GPL-3.0-or-later
// ReadX11Selection: ConvertSelection to a window of our own, then the property it gets.
#include "X11Selection.h"

#include <QScopeGuard>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>

namespace {
using Clock = std::chrono::steady_clock;

// xcb hands out replies and events from malloc, so they must go back through free, not delete.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, Free>;

class Request {
  public:
    Request(xcb_connection_t* c, Clock::time_point deadline) : c(c), deadline(deadline) {}

    // The 0 lets the server create a name it does not know yet; XCB_ATOM_NONE comes back when the
    // request itself fails.
    xcb_atom_t Atom(const char* name) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : XCB_ATOM_NONE;
    }

    // The next event `wanted` takes, or null once the deadline passed or the connection broke.
    template <typename Wanted> Reply<xcb_generic_event_t> Next(Wanted wanted) {
        for (;;) {
            // The queue is emptied before poll: waiting for a reply may already have read events
            // off the socket, which would then show nothing to read. Events not wanted are freed
            // here, so waits must follow the order of arrival.
            while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
                Reply<xcb_generic_event_t> event(raw);
                if (wanted(event.get()))
                    return event;
            }
            if (xcb_connection_has_error(c))
                return nullptr;
            // The cast drops fractions, so 0.6 ms left counts as passed; stopping at 0 also keeps
            // a negative timeout, an endless wait, from poll.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return nullptr;
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&p, 1, int(left.count()));
        }
    }

  private:
    xcb_connection_t* c;
    Clock::time_point deadline;
};

// A selection owner answers through SendEvent, so its notify comes as 0x9f; masked it is 0x1f,
// XCB_SELECTION_NOTIFY.
uint8_t Kind(const xcb_generic_event_t* event) {
    return event->response_type & 0x7f; // the top bit: sent by another client
}
} // namespace

// Blocks its caller, on a connection of its own. Null means failure, such as no connection, no
// answer in time or more than `largest` bytes; an empty string means there was no text to have.
std::optional<QString> ReadX11Selection(const QByteArray& display, bool primary,
                                        std::chrono::milliseconds wait, qsizetype largest) {
    int screenNumber = 0;
    xcb_connection_t* c =
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    // xcb_connect gives an object even on failure, which must be disconnected too, so the guard
    // precedes the check.
    const auto disconnect = qScopeGuard([c] { xcb_disconnect(c); });
    if (xcb_connection_has_error(c))
        return std::nullopt;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return std::nullopt;
    // One deadline covers both targets and each piece: a slow owner gets no fresh wait per piece.
    Request request(c, Clock::now() + wait);
    const xcb_window_t window = xcb_generate_id(c);
    // Without this mask the pieces of a long text would arrive unannounced; the selection notify
    // needs no mask.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    const xcb_atom_t selection = primary ? XCB_ATOM_PRIMARY : request.Atom("CLIPBOARD");
    const xcb_atom_t utf8 = request.Atom("UTF8_STRING");
    const xcb_atom_t incr = request.Atom("INCR");
    const xcb_atom_t into = request.Atom("TARVEX_SELECTION");
    if (selection == XCB_ATOM_NONE || into == XCB_ATOM_NONE)
        return std::nullopt;
    for (const xcb_atom_t target : {utf8, xcb_atom_t(XCB_ATOM_STRING)}) {
        if (target == XCB_ATOM_NONE)
            continue;
        xcb_convert_selection(c, window, selection, target, into, XCB_CURRENT_TIME);
        xcb_flush(c);
        const Reply<xcb_generic_event_t> notify = request.Next(
            [](const xcb_generic_event_t* e) { return Kind(e) == XCB_SELECTION_NOTIFY; });
        if (!notify)
            return std::nullopt; // the owner did not answer in time
        if (reinterpret_cast<const xcb_selection_notify_event_t*>(notify.get())->property ==
            XCB_NONE)
            continue; // no owner, or not this kind of text
        // Read and delete: for a text in pieces the delete asks for the next one.
        auto take = [&](QByteArray& into_, bool& pieces) {
            // No more than what is still allowed (in 32-bit units, one past it): a longer
            // text is refused whole, never held in memory.
            const uint32_t units = uint32_t((largest - into_.size()) / 4 + 1);
            // With `largest` 10 and nothing read yet, 3 units allow 12 bytes: 13 leave bytes_after
            // set and fail here, 11 or 12 pass and are caught by the size checks below.
            Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(
                c, xcb_get_property(c, 1, window, into, XCB_GET_PROPERTY_TYPE_ANY, 0, units),
                nullptr));
            if (!value || value->bytes_after != 0)
                return false;
            // An INCR property holds a size estimate, not text, so nothing of it is appended.
            pieces = value->type == incr;
            if (!pieces)
                into_.append(static_cast<const char*>(xcb_get_property_value(value.get())),
                             xcb_get_property_value_length(value.get()));
            xcb_flush(c);
            return true;
        };
        QByteArray bytes;
        bool pieces = false;
        if (!take(bytes, pieces))
            return std::nullopt;
        while (pieces) {
            const Reply<xcb_generic_event_t> more = request.Next([&](const xcb_generic_event_t* e) {
                if (Kind(e) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                // Our own deletes raise this event too, with another state. The INCR property's
                // own new value came before the selection notify and was dropped in that wait, so
                // it is not taken for a piece.
                return p->atom == into && p->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!more)
                return std::nullopt;
            const qsizetype before = bytes.size();
            bool again = false;
            if (!take(bytes, again))
                return std::nullopt;
            if (bytes.size() == before)
                break; // the empty piece ends it
            // Checked after each piece, so `largest` minus the size stays non-negative in take.
            if (bytes.size() > largest)
                return std::nullopt;
        }
        if (bytes.size() > largest)
            return std::nullopt;
        return target == utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    }
    return QString();
}
