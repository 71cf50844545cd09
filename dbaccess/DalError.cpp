/*
 * Builds the layer's exception: the constructor keeps each field for the accessors and hands the
 * message to std::runtime_error, while layer() composes a layer error's message.
 */
#include "dbaccess/DalError.h"

#include <utility>

namespace dbaccess {

DalError::DalError(std::string kindName, const std::string& message, int code,
                   ErrorClass errorClass, std::string objectName, int commandTextOffset,
                   int engineResult)
    : std::runtime_error(message),
      m_kindName(std::move(kindName)),
      m_message(message),
      m_code(code),
      m_errorClass(errorClass),
      m_objectName(std::move(objectName)),
      m_commandTextOffset(commandTextOffset),
      m_engineResult(engineResult) {}

DalError DalError::layer(const std::string& tags, int code, const std::string& text) {
  // Example: tags "[Phys]", code 5 and text "x" give "[DAL][Phys]-5. x", with class ekOther, no
  // object and offset -1.
  return DalError(kLayerKind, "[DAL]" + tags + "-" + std::to_string(code) + ". " + text, code);
}

}  // namespace dbaccess
