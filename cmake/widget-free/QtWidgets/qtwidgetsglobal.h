// Every Qt Widgets header includes this one first. The widget-free layers
// (orvella_core and orvella_media) find this copy before Qt's.
#error "This layer is widget-free: Qt Widgets belong to app/, settings/ and the break panels (orvella_gui)."
