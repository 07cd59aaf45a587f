#pragma once
// Checks of one boundary line: sides that cross each other, and angles so
// sharp that the boundary folds back on itself.
class T_Line;

// Two sides of the line that are not neighbours cross (touching within
// 0.002 at their ends counts); for a closed line the first and the last
// side, which meet at the closing vertex, are not compared. False for 2
// vertices or fewer.
bool HasCrossingSides(const T_Line& Line);

// Some vertex of the closed line has an angle (from the previous vertex
// clockwise to the next, in grads) within half a grad of 0 or 400; at the
// closing vertex the next one is vertex 1.
bool HasSmallAngle(const T_Line& Line);

// The crossing point of the first and the last segment of an open line of
// at least 3 vertices; false when they do not cross.
bool EndSegmentsCross(const T_Line& Line, double& X, double& Y);
