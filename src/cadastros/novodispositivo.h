#pragma once
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QString>

#include "cadastros/campoform.h"
#include "nucleo/catalogos.h"

namespace zarn {

// O formulário rápido de um dispositivo novo posto num ponto do mapa: nove
// campos, a posição guardada (o clique menos meia caixa, preso ao mapa), a
// regra do método (RouterOS esconde a comunidade SNMP), a checagem extra e
// o texto de sucesso. Funções puras; quem abre é a página de dispositivos.
namespace novodispositivo {

// O ponto clicado vira o canto da caixa: x − 75, y − 27, cada um em 0..20000.
QPoint posicaoGuardada(int x, int y);

// Os métodos do catálogo, ou "Automático" e "RouterOS" quando ele não tem.
CampoForm::Opcoes metodos(const Catalogos& catalogos);

QList<CampoForm> camposRapidos(const Catalogos& catalogos);

bool ehRouterOs(const QString& metodo);

// "" quando vale; senão o primeiro motivo (nome, depois endereço de quem monitora).
QString checar(const QJsonObject& valores);

// RouterOS não usa SNMP: a comunidade sai do corpo.
void ajustarCorpo(QJsonObject& corpo);

QString mensagemDeSucesso(const QJsonObject& corpo);

// Subtítulo do formulário rápido pela rede (nome vazio: "#código").
QString subtitulo(int rede, const QString& nomeRede);

}

}
