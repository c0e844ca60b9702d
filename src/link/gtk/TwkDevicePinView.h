#pragma once

#include "link/DevicePinModel.h"

#include <gtkmm/box.h>
#include <gtkmm/entry.h>

// The accessory of the pairing dialog: one large field for the PIN the mobile app shows. It asks
// for the user's attention when the dialog shows, since the request comes from a phone while the
// user may be elsewhere. The field takes the keyboard focus as it shows; the alert takes it back
// from a question the program raised of its own, as the phone's is, and the user clicks into it.
class TwkDevicePinView : public Gtk::Box {
public:
    static constexpr int FontSize = 40;

    explicit TwkDevicePinView(DevicePinModel& model);

    Gtk::Entry& pinValueEdit() { return _pinValueEdit; }

private:
    void onMap();

    DevicePinModel& _model;
    Gtk::Entry _pinValueEdit;
    bool _capturedFocus = false;
    bool _named = false;
};
