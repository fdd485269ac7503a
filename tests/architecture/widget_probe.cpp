// Compiled as part of the widget-free core by tst_core_is_widget_free, which
// expects this include to be refused.
#include "config/ConfigStore.h"

#include <QtWidgets/QWidget>
