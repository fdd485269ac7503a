#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <utility>
#include <variant>

namespace orvella {

// The one error type of the backend path.
struct APIError
{
    enum class Kind { server, unauthorized, network };

    Kind kind = Kind::network;
    QString message; // only for `server`

    static APIError server(QString message) { return {Kind::server, std::move(message)}; }
    static APIError unauthorized() { return {Kind::unauthorized, {}}; }
    static APIError network() { return {Kind::network, {}}; }

    bool isUnauthorized() const { return kind == Kind::unauthorized; }
    // The user-facing description.
    QString description() const;

    friend bool operator==(const APIError &, const APIError &) = default;
};

// The text shown to the user for a failure.
QString userMessage(const APIError &error);
// Any failure that is not the backend's.
QString userMessage(const std::exception &error);

// Nothing on success, the error otherwise.
using APIStatus = std::optional<APIError>;

// A value or an APIError.
template<typename T>
class APIResult
{
public:
    APIResult()
        : content(APIError::network())
    {
    }
    APIResult(T value)
        : content(std::move(value))
    {
    }
    APIResult(APIError error)
        : content(std::move(error))
    {
    }

    bool ok() const { return std::holds_alternative<T>(content); }
    const T &value() const { return std::get<T>(content); }
    T &value() { return std::get<T>(content); }
    const APIError &error() const { return std::get<APIError>(content); }
    APIStatus status() const { return ok() ? APIStatus{} : APIStatus{error()}; }

private:
    std::variant<T, APIError> content;
};

} // namespace orvella
