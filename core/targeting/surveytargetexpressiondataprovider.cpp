#include "surveytargetexpressiondataprovider.h"

Vantora::SurveyTargetExpressionDataProvider::~SurveyTargetExpressionDataProvider() = default;
