/* SPDX-FileCopyrightText: 2026 The Mirelo developers */
/* SPDX-License-Identifier: MIT */

/* Grammar of survey target expressions: conditions joined by "&&" and "||", each
 * comparing two operands. Builds a tree of TargetExpressionNodes; see
 * targetexpressionparser.cpp for how a text is scanned and parsed.
 */

%require "3.2"
%define api.pure full
%define api.prefix {targetexpression}
%define api.token.prefix {TOKEN_}
%param {void *scanner}
%parse-param {Vantora::TargetExpressionNode **result}
%expect 0

%code requires {
#include "targetexpressionnode.h"

class QByteArray;
}

%code {
#include "targetexpressionscanning_p.h"

#include <QtCore/QByteArray>

#include <memory>

// Room for 200 states at first, doubled as needed up to 10000: deeper nesting of
// parentheses fails with "memory exhausted".
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

using Vantora::TargetExpressionNode;

int targetexpressionlex(TARGETEXPRESSIONSTYPE *value, void *scanner);

// Called once per failed parse, with "syntax error" or "memory exhausted".
static void targetexpressionerror(void *, TargetExpressionNode **, const char *message)
{
    Vantora::warnRejectedTarget(message);
}

// Identifier and string tokens carry UTF-8 bytes; the tree holds QStrings.
static QString takeText(QByteArray *text)
{
    const std::unique_ptr<QByteArray> owned(text);
    return QString::fromUtf8(*owned);
}

static TargetExpressionNode *reference(QByteArray *source, const QVariant &selector, QByteArray *element)
{
    return new TargetExpressionNode(takeText(source), selector, takeText(element));
}
}

%union {
    Vantora::TargetExpressionNode *node;
    QByteArray *text;
    double real;
    int integer;
    bool boolean;
}

%token <real> FLOAT
%token <integer> INTEGER
%token <text> STRING IDENTIFIER
%token <boolean> BOOLEAN
%token AND "&&"
%token OR "||"
%token EQUAL "=="
%token NOT_EQUAL "!="
%token GREATER ">"
%token GREATER_OR_EQUAL ">="
%token LESS "<"
%token LESS_OR_EQUAL "<="

%type <node> condition comparison operand

/* Token texts and partial trees still on the stack when the parse fails. */
%destructor { delete $$; } <node> <text>

%left "||"
%left "&&"

%start input

%%

/* Hands the tree to the caller: the parser releases the start symbol's value itself. */
input:
    condition                       { *result = $1; }
    ;

condition:
    comparison                      { $$ = $1; }
  | '(' condition ')'               { $$ = $2; }
  | condition "&&" condition        { $$ = new TargetExpressionNode(TargetExpressionNode::And, $1, $3); }
  | condition "||" condition        { $$ = new TargetExpressionNode(TargetExpressionNode::Or, $1, $3); }
    ;

comparison:
    operand "==" operand            { $$ = new TargetExpressionNode(TargetExpressionNode::Equal, $1, $3); }
  | operand "!=" operand            { $$ = new TargetExpressionNode(TargetExpressionNode::NotEqual, $1, $3); }
  | operand ">" operand             { $$ = new TargetExpressionNode(TargetExpressionNode::Greater, $1, $3); }
  | operand ">=" operand            { $$ = new TargetExpressionNode(TargetExpressionNode::GreaterOrEqual, $1, $3); }
  | operand "<" operand             { $$ = new TargetExpressionNode(TargetExpressionNode::Less, $1, $3); }
  | operand "<=" operand            { $$ = new TargetExpressionNode(TargetExpressionNode::LessOrEqual, $1, $3); }
    ;

operand:
    IDENTIFIER '.' IDENTIFIER                       { $$ = reference($1, QVariant(), $3); }
  | IDENTIFIER '[' INTEGER ']' '.' IDENTIFIER       { $$ = reference($1, QVariant($3), $6); }
  | IDENTIFIER '[' STRING ']' '.' IDENTIFIER        { $$ = reference($1, takeText($3), $6); }
  | FLOAT                                           { $$ = new TargetExpressionNode(QVariant($1)); }
  | INTEGER                                         { $$ = new TargetExpressionNode(QVariant($1)); }
  | BOOLEAN                                         { $$ = new TargetExpressionNode(QVariant($1)); }
  | STRING                                          { $$ = new TargetExpressionNode(takeText($1)); }
    ;
