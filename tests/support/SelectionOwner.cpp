// SPDX-License-Identifier: GPL-3.0-or-later
// SelectionOwner: SetSelectionOwner, then SelectionRequest answered with UTF8_STRING or not at all.
#include "SelectionOwner.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <xcb/xcb.h>

namespace {
// Asks the server to create the atom if it does not exist yet (the 0 argument), so XCB_ATOM_NONE
// comes back only where no reply came. Each call waits for one round trip.
xcb_atom_t atomOf(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}
} // namespace

// The thread is the last member declared, so the flags that Serve() uses are set up before it
// starts. The wait ends once the selections are claimed or the connection has failed, so owns() is
// settled when the constructor returns.
SelectionOwner::SelectionOwner(const QByteArray& text, bool answers, bool primaryOnly)
    : text(text), answers(answers), primaryOnly(primaryOnly), thread([this] { Serve(); }) {
    while (!ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Both branches of Serve()'s loop look at the flag about every 20 ms, so the join is short. It
// must come before the members go, as the thread reads them.
SelectionOwner::~SelectionOwner() {
    stopping = true;
    thread.join();
}

void SelectionOwner::Serve() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        // xcb wants a failed connection freed as well. Without `ready` here the constructor would
        // wait for ever; `owning` stays false.
        xcb_disconnect(c);
        ready = true;
        return;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = atomOf(c, "CLIPBOARD");
    const xcb_atom_t utf8 = atomOf(c, "UTF8_STRING");
    for (const xcb_atom_t selection : {clipboard, xcb_atom_t(XCB_ATOM_PRIMARY)})
        if (selection != clipboard || !primaryOnly)
            xcb_set_selection_owner(c, window, selection, XCB_CURRENT_TIME);
    // Waiting for this reply also pushes out the requests above and lets the server handle them
    // before `ready` is set. PRIMARY is the one to ask about, as it is claimed in both modes.
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr);
    owning = owner && owner->owner == window;
    std::free(owner);
    ready = true;
    while (!stopping) {
        if (!answers) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // hung: reads nothing
            continue;
        }
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        // The time limit lets the loop see `stopping` on a quiet line, and drain events that xcb
        // queued while it waited for earlier replies.
        poll(&p, 1, 20);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            // The top bit only marks an event sent by another client, so it is masked off before
            // the comparison.
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                const auto* asked = reinterpret_cast<xcb_selection_request_event_t*>(event);
                xcb_selection_notify_event_t told{};
                told.response_type = XCB_SELECTION_NOTIFY;
                told.time = asked->time;
                told.requestor = asked->requestor;
                told.selection = asked->selection;
                told.target = asked->target;
                // XCB_NONE tells the requestor that the conversion was refused; this stays so for
                // every target but UTF8_STRING, TARGETS included.
                told.property = XCB_NONE;
                if (asked->target == utf8) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, asked->requestor, asked->property,
                                        utf8, 8, uint32_t(text.size()), text.constData());
                    told.property = asked->property;
                }
                xcb_send_event(c, 0, asked->requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&told));
                // xcb buffers its output, and neither poll() nor xcb_poll_for_event() sends it.
                xcb_flush(c);
            }
            std::free(event);
        }
    }
    xcb_disconnect(c);
}
