#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <memory>

// Turns the raw body of the ad server's answer into the two forms the ad
// manager reads: the response text and a parsed XML document. Pure functions,
// no I/O; callers bound the size of Body.

// Decodes Body as text the way a browser's XML HTTP request does: a byte-order
// mark wins, then the charset parameter of ContentType ("text/xml;
// charset=gbk"), then UTF-8. Invalid sequences become U+FFFD.
QString DecodeAdResponseText(const QByteArray& Body, const QByteArray& ContentType);

// Parses Body as XML whatever content type the server declared. A byte-order
// mark or a declared UTF-8/16/32 or Latin-1 encoding is read by the parser
// itself; another declared encoding (GB18030, GBK, Big5...) is converted to
// UTF-8 first when the system knows it. A body that is not well-formed XML
// gives an empty document (no nodes at all), never a partial tree. Nothing
// outside Body is ever loaded: pugixml reads no DTD and expands no entities
// beyond the five predefined ones and character references.
std::unique_ptr<pugi::xml_document> ParseAdDocument(const QByteArray& Body);
