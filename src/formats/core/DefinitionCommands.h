#pragma once
// The parts of the symbol definition language that the vector exports
// share: splitting a definition into its commands and scaling a point of
// a definition to the ground.
#include <QPointF>
#include <QString>

#include <functional>

// Hands the commands of Definition, in order, to Command: the text before
// each ';', then the rest after the last one. A command answering false
// ends the definition.
void ForEachDefinitionCommand(const QString& Definition, const std::function<bool(const QString&)>& Command);

// Definition units are tenths of a millimetre on paper (1/10000 m): both
// coordinates become ground metres at the scale denominator.
void ScaleDefPoint(QPointF& P, int Scale);
