/*
 * Turns an APIError into the text shown to users: a server error shows the backend's own message,
 * the other two kinds a fixed translated text, and any exception outside the backend one generic
 * text.
 */
#include "account/APIError.h"

#include <QCoreApplication>

namespace orvella {

QString APIError::description() const
{
    switch (kind) {
    case Kind::server:
        return message;
    case Kind::unauthorized:
        return QCoreApplication::translate("APIError", "Your session has ended. Please sign in again.");
    case Kind::network:
        return QCoreApplication::translate("APIError", "Could not reach Orvella. Check your connection and try again.");
    }
    return message;
}

QString userMessage(const APIError &error)
{
    return error.description();
}

QString userMessage(const std::exception &)
{
    return QCoreApplication::translate("APIError", "Something went wrong. Please try again.");
}

} // namespace orvella
