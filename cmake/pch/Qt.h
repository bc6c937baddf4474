// Qt's headers most of our Qt code includes, precompiled (see cmake/Norvale.cmake).
#pragma once
#pragma GCC system_header
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>
