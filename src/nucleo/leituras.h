#pragma once
#include <QCborValue>
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace zarn {

// Leituras fixas de um valor de resposta. Nenhuma rejeita nada: ausente,
// null ou tipo errado dão o padrão pedido.

// Cada leitura vale igual para um QJsonValue e para o valor visto no lugar,
// dentro do seu objeto ou lista (o QJsonValueConstRef de um iterador, ou o
// QCborValueConstRef do mesmo objeto lido como QCborMap): estes evitam
// copiar o valor num QJsonValue, o que pesa nas respostas com milhares de
// itens.

// Texto JSON como está; qualquer outra coisa dá texto vazio.
QString lerTexto(const QJsonValue& v);
QString lerTexto(QJsonValueConstRef v);
QString lerTexto(QCborValueConstRef v);

// Número inteiro que cabe em 32 bits; fração, fora da faixa ou não número dão o padrão.
int lerInteiro(const QJsonValue& v, int padrao);
int lerInteiro(QJsonValueConstRef v, int padrao);
int lerInteiro(QCborValueConstRef v, int padrao);

// Ausente ou null dão seAusente; qualquer outro valor vai por lerInteiro com o padrão.
int lerInteiroOpcional(const QJsonValue& v, int seAusente, int padrao);
int lerInteiroOpcional(QJsonValueConstRef v, int seAusente, int padrao);
int lerInteiroOpcional(QCborValueConstRef v, int seAusente, int padrao);

// Qualquer número JSON finito; o resto dá o padrão.
double lerNumero(const QJsonValue& v, double padrao);
double lerNumero(QJsonValueConstRef v, double padrao);
double lerNumero(QCborValueConstRef v, double padrao);

// Número truncado em direção a zero para 64 bits; além da faixa satura.
qint64 lerInteiro64(const QJsonValue& v, qint64 padrao);

// Só true e false contam; 1 ou "SIM" dão o padrão.
bool lerFlag(const QJsonValue& v, bool padrao);
bool lerFlag(QJsonValueConstRef v, bool padrao);

// O valor convertido em texto, para chaves que chegam ora como número, ora como texto.
QString lerChave(const QJsonValue& v);
QString lerChave(QJsonValueConstRef v);

// Cor em texto ("#rrggbb", nome SVG, "transparent"); o resto dá cor inválida.
QColor lerCor(const QJsonValue& v);
QColor lerCor(QJsonValueConstRef v);

// Objeto ou array; qualquer outra coisa dá um vazio.
QJsonObject lerObjeto(const QJsonValue& v);
QJsonArray lerArray(const QJsonValue& v);

// Os itens de uma lista que são objetos, no máximo `maximo`, para as telas
// que montam um widget por item: um número no lugar de um item não vira um
// cartão em branco, e uma lista de milhares não trava a tela montando todos.
// Quantos objetos passaram do máximo vai em deFora, quando dado.
QList<QJsonObject> lerObjetos(const QJsonValue& v, int maximo, int* deFora = nullptr);

}
