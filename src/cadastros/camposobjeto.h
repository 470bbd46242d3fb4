#pragma once
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <utility>

#include "cadastros/campoform.h"
#include "nucleo/catalogos.h"

namespace zarn {

// Os formulários de objeto do mapa: o completo (14 campos) da página de
// objetos e o curto do "novo objeto neste ponto" do mapa, com a conta que
// tira tamanho e posição da escala escolhida. Funções puras.
using ListaEscolhas = QList<std::pair<QString, QString>>;

// Chave do campo de escala do formulário curto; nunca vai ao servidor.
extern const QString CHAVE_ESCALA_OBJETO;

// Tamanho padrão de uma forma: círculo e quadrado 90 × 90, o resto 130 × 80.
QSize tamanhoPadraoDaForma(const QString& forma);

// As cores do mapa do catálogo, ou as dez de sempre quando ele não tem; nunca vazia.
QStringList paletaMapa(const Catalogos& catalogos);

QList<CampoForm> camposObjeto(const ListaEscolhas& formas, const ListaEscolhas& redes, const Catalogos& catalogos,
                              const QString& formaAtual);

QList<CampoForm> camposObjetoRapido(const ListaEscolhas& formas, const Catalogos& catalogos);

// O corpo do formulário curto: da escala saem "larg" e "alt", o clique (x, y)
// vira o centro do objeto (preso a 0..20000) e a rede entra em texto quando há.
void ajustarCorpoObjetoRapido(QJsonObject& corpo, int x, int y, int rede);

// Valores do objeto da lista nos 14 campos; a rede que a lista de redes não
// tem entra no fim com o nome que o objeto traz.
void preencherCamposObjeto(QList<CampoForm>& campos, const QJsonObject& objeto);

}
