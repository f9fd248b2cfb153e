/*
 * Builds the what() text that RuntimeError hands to std::runtime_error.
 */
#include "runtimeerror.h"

namespace garvelo {

// what() reads 'Error 3022: sentence [detail]'; the bracketed part appears only when detail is
// non-empty.
RuntimeError::RuntimeError(int number, const QString &description, const QString &detail, const QString &field)
    : std::runtime_error(QStringLiteral("Error %1: %2%3")
                             .arg(number)
                             .arg(description, detail.isEmpty() ? QString() : QStringLiteral(" [") + detail + QLatin1Char(']'))
                             .toStdString())
    , m_number(number)
    , m_description(description)
    , m_detail(detail)
    , m_field(field)
{
}

} // namespace garvelo
