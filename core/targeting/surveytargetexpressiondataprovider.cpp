// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "surveytargetexpressiondataprovider.h"

Vantora::SurveyTargetExpressionDataProvider::~SurveyTargetExpressionDataProvider() = default;
